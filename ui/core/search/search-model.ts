/** The kinds of result, and "all". */
export type SearchFilter = 'all' | 'produits' | 'clients' | 'factures';

export interface BranchStock {
  readonly boutique_id: number;
  readonly nom: string;
  readonly adresse?: string | null;
  readonly telephone?: string | null;
  readonly quantite: number;
  readonly prix_vente?: number | null;
}

export interface ProductHit {
  readonly id: number;
  readonly nom: string;
  readonly reference?: string | null;
  readonly categorie_nom?: string | null;
  readonly prix_detail?: number | null;
  readonly stock_status?: 'disponible' | 'faible' | 'rupture' | string | null;
  readonly stock_restant?: number | null;
  readonly filiales_disponibles?: readonly BranchStock[] | null;
  readonly total_stock_filiales?: number | null;
}

export interface CustomerHit {
  readonly id: number;
  readonly nom: string;
  readonly telephone?: string | null;
  readonly adresse?: string | null;
  readonly has_credit?: boolean | null;
  readonly total_dette?: number | null;
  readonly count_credits?: number | null;
}

export interface InvoiceHit {
  readonly id: number;
  readonly numero?: string | null;
  readonly client_nom?: string | null;
  readonly date?: string | null;
  readonly montant_total?: number | null;
  readonly statut?: 'credit' | 'paye' | string | null;
  readonly montant_restant?: number | null;
}

export interface SearchResults {
  readonly produits: readonly ProductHit[];
  readonly clients: readonly CustomerHit[];
  readonly factures: readonly InvoiceHit[];
  readonly total_count: number;
}

/** One entry of the list the arrows move over. */
export type SearchItem =
  | { readonly kind: 'produits'; readonly hit: ProductHit }
  | { readonly kind: 'clients'; readonly hit: CustomerHit }
  | { readonly kind: 'factures'; readonly hit: InvoiceHit };

export const NO_RESULTS: SearchResults = {
  produits: [],
  clients: [],
  factures: [],
  total_count: 0,
};

const PREFIX: Readonly<Record<Exclude<SearchFilter, 'all'>, string>> = {
  produits: '#',
  clients: '@',
  factures: '!',
};

const listAt = <T>(a: Record<string, unknown>, key: string): T[] =>
  Array.isArray(a[key]) ? (a[key] as T[]) : [];

/** The service's answer; an empty or malformed one finds nothing. */
export function resultsOf(answer: unknown): SearchResults {
  const a = (
    answer !== null && typeof answer === 'object' && !Array.isArray(answer) ? answer : {}
  ) as Record<string, unknown>;
  const total = a['total_count'];
  return {
    produits: listAt<ProductHit>(a, 'produits'),
    clients: listAt<CustomerHit>(a, 'clients'),
    factures: listAt<InvoiceHit>(a, 'factures'),
    total_count: typeof total === 'number' && Number.isFinite(total) ? total : 0,
  };
}

/** The filter a typed query asks for by its start; null leaves the filter as it is. */
export function filterOfQuery(query: string): SearchFilter | null {
  const q = query.trim();
  if (q.startsWith('#')) return 'produits';
  if (q.startsWith('@')) return 'clients';
  if (q.startsWith('!') || q.startsWith('$') || q.toLowerCase().startsWith('fac')) {
    return 'factures';
  }
  return null;
}

/** The field's text after choosing a filter chip: that filter's prefix and the bare words. */
export function rewriteForFilter(query: string, filter: SearchFilter): string {
  const rest = query.trim().replace(/^[#@!]\s*/, '');
  if (filter === 'all') return rest;
  return rest === '' ? PREFIX[filter] : `${PREFIX[filter]} ${rest}`;
}

/** The search address's query: the trimmed text, prefix kept, and the kind when one is chosen. */
export function searchQuery(query: string, filter: SearchFilter): string {
  const q = `q=${encodeURIComponent(query.trim())}`;
  return filter === 'all' ? q : `${q}&type=${filter}`;
}

/** Whether a section shows under the filter. */
export function sectionShown(
  kind: Exclude<SearchFilter, 'all'>,
  filter: SearchFilter,
  results: SearchResults,
): boolean {
  return (filter === 'all' || filter === kind) && results[kind].length > 0;
}

/** The items the arrows move over: products, then customers, then invoices, as shown. */
export function flatItems(results: SearchResults, filter: SearchFilter): SearchItem[] {
  const out: SearchItem[] = [];
  if (sectionShown('produits', filter, results))
    for (const hit of results.produits) out.push({ kind: 'produits', hit });
  if (sectionShown('clients', filter, results))
    for (const hit of results.clients) out.push({ kind: 'clients', hit });
  if (sectionShown('factures', filter, results))
    for (const hit of results.factures) out.push({ kind: 'factures', hit });
  return out;
}

/** The next selection after an arrow, wrapping at both ends. */
export function moveSelection(current: number, step: 1 | -1, count: number): number {
  if (count <= 0) return 0;
  return (((current + step) % count) + count) % count;
}

/** The path an item opens, before the nature's prefix. */
export function targetPath(item: SearchItem): string {
  switch (item.kind) {
    case 'produits':
      return `produits/detail/${item.hit.id}`;
    case 'clients':
      return item.hit.has_credit ? 'credits/debtors' : 'clients/index';
    case 'factures':
      return `clients/facture/${item.hit.id}`;
  }
}

/** "3 résultats", "1 client": a count and its noun, plural above 1. */
export function counted(n: number, noun: string): string {
  return `${n} ${noun}${n > 1 ? 's' : ''}`;
}

/** The count shown on a filter chip, or nothing at 0. */
export function chipCount(filter: SearchFilter, results: SearchResults): number | null {
  const n = filter === 'all' ? results.total_count : results[filter].length;
  return n > 0 ? n : null;
}

// Built once: a formatter costs far more to make than to use, and every result line uses one.
const FRENCH_DIGITS = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 0 });

/** French digit grouping, no decimals ("12 500"). */
export function frenchDigits(n: number): string {
  return FRENCH_DIGITS.format(n);
}

/** What "Copier pour client" puts on the clipboard for one branch holding the product. */
export function branchCopyText(productName: string, b: BranchStock): string {
  const price =
    b.prix_vente === null || b.prix_vente === undefined || !Number.isFinite(Number(b.prix_vente))
      ? 'Non précisé'
      : `${frenchDigits(Number(b.prix_vente))} F`;
  return [
    'Information Disponibilité Tobaro :',
    `Produit : ${productName}`,
    `Filiale : ${b.nom}`,
    `Adresse : ${b.adresse ?? ''}`,
    `Téléphone : ${b.telephone ?? ''}`,
    `Stock disponible : ${b.quantite}`,
    `Prix : ${price}`,
  ].join('\n');
}
