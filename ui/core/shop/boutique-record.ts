import { FALLBACK_NATURE, isNature, type Nature } from './nature';

/** A shop as the nature loader keeps it (and caches it per shop). */
export interface BoutiqueRecord {
  readonly id: number | string;
  readonly nom: string;
  readonly couleur_principale?: string;
  readonly couleur_secondaire?: string;
  readonly logo?: string;
  readonly description_facture?: string;
  readonly description_bordereau?: string;
  readonly description_recu?: string;
  readonly footer_facture?: string;
  readonly footer_bordereau?: string;
  readonly footer_recu?: string;
  readonly nature: Nature;
}

const TEXT_FIELDS = [
  'couleur_principale',
  'couleur_secondaire',
  'logo',
  'description_facture',
  'description_bordereau',
  'description_recu',
  'footer_facture',
  'footer_bordereau',
  'footer_recu',
] as const;

type Answer = Record<string, unknown>;

function asObject(value: unknown): Answer | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
    ? (value as Answer)
    : null;
}

/**
 * The shop record from an answer of GET /boutiques/{id}: the shop at the top
 * level (or inside `boutique`), its nature in `nature`, else in
 * `boutique.nature`, else the fallback nature.
 */
export function boutiqueRecordFrom(answer: unknown, id: string | number): BoutiqueRecord {
  const top = asObject(answer) ?? {};
  const inner = asObject(top['boutique']);
  const source: Answer = inner ? { ...inner, ...top } : top;
  const nature = isNature(top['nature'])
    ? top['nature']
    : isNature(inner?.['nature'])
      ? inner['nature']
      : FALLBACK_NATURE;
  const record: Record<string, unknown> = {
    id: source['id'] ?? id,
    nom: typeof source['nom'] === 'string' ? source['nom'] : '',
    nature,
  };
  for (const field of TEXT_FIELDS) {
    if (typeof source[field] === 'string') record[field] = source[field];
  }
  return record as unknown as BoutiqueRecord;
}

/** A cached record, or null when it is absent or unreadable. */
export function cachedBoutiqueRecord(value: unknown): BoutiqueRecord | null {
  const record = asObject(value);
  if (!record || record['id'] === undefined || record['id'] === null) return null;
  return {
    ...(record as unknown as BoutiqueRecord),
    nom: typeof record['nom'] === 'string' ? record['nom'] : '',
    nature: isNature(record['nature']) ? record['nature'] : FALLBACK_NATURE,
  };
}
