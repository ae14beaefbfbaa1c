import { isUsableShopId } from '../session/storage-keys';

/** A document the service renders as PDF (`facture`, `proforma`, `bilan`, …). */
export type DocumentType = string;

/** Extra fields of the request: period, account, journal, search, or a shop. */
export type DocumentExtra = Readonly<Record<string, unknown>>;

/** Where the shop of a document may come from, besides the caller's own choice. */
export interface ShopSources {
  /** The current shop of the shop context. */
  readonly contextShopId: string | number | null | undefined;
  /** The stored current shop id. */
  readonly storedShopId: string | null | undefined;
}

function blank(value: unknown): boolean {
  return (
    value === null || value === undefined || (typeof value === 'string' && value.trim() === '')
  );
}

/** Digits travel as numbers; anything else as given. */
function idValue(value: string | number): string | number {
  const n = typeof value === 'number' ? value : Number(String(value).trim());
  return typeof value === 'number' || /^\d+$/.test(String(value).trim()) ? n : value;
}

/**
 * The shop a document belongs to: the caller's, else for an inventory the
 * shop it names, else the current shop, else the stored one; null for none.
 */
export function documentShopId(
  type: DocumentType,
  id: string | number,
  extra: DocumentExtra,
  sources: ShopSources,
): string | number | null {
  const chosen = extra['boutique_id'];
  if (!blank(chosen)) return chosen as string | number;
  if (type === 'inventaire' && Number(id) > 0) return idValue(id);
  if (!blank(sources.contextShopId) && isUsableShopId(String(sources.contextShopId))) {
    return idValue(sources.contextShopId as string | number);
  }
  if (isUsableShopId(sources.storedShopId)) return idValue(sources.storedShopId);
  return null;
}

/**
 * The body of POST /pdf/generate: type, id (0 for none) and shop, then the
 * extra fields, which win over the first three. Empty extras are left out.
 */
export function documentBody(
  type: DocumentType,
  id: string | number | null | undefined,
  extra: DocumentExtra,
  sources: ShopSources,
): Record<string, unknown> {
  const docId = blank(id) ? 0 : idValue(id as string | number);
  const body: Record<string, unknown> = { type, id: docId };
  const shop = documentShopId(type, docId, extra, sources);
  if (shop !== null) body['boutique_id'] = shop;
  for (const [key, value] of Object.entries(extra)) {
    if (!blank(value)) body[key] = value;
  }
  return body;
}

/** The saved file's name: the caller's, else "<type>-<id>.pdf" ("export" without an id). */
export function documentFileName(
  type: DocumentType,
  id: string | number | null | undefined,
  fileName?: string,
): string {
  if (fileName && fileName.trim() !== '') return fileName;
  const named = blank(id) || id === 0 || id === '0' ? 'export' : String(id);
  return `${type}-${named}.pdf`;
}
