import { numberOrNull } from '../../shared/product-record';

/** What the product form computes from its quantity and prices. */
export interface FormFigures {
  readonly totalInvesti: number;
  readonly margePrevue: number;
}

/** An empty or zero quantity counts as 1, empty prices as 0. */
export function formFigures(
  quantite: unknown,
  prixAchat: unknown,
  prixVente: unknown,
): FormFigures {
  const q = numberOrNull(quantite) || 1;
  const achat = numberOrNull(prixAchat) ?? 0;
  const vente = numberOrNull(prixVente) ?? 0;
  const totalInvesti = q * achat;
  return { totalInvesti, margePrevue: q * vente - totalInvesti };
}

/** A wholesale price above a positive retail price is suspicious. */
export function wholesaleAboveRetail(prixMaster: unknown, prixDetail: unknown): boolean {
  const master = numberOrNull(prixMaster) ?? 0;
  const detail = numberOrNull(prixDetail) ?? 0;
  return detail > 0 && master > detail;
}

export interface ProductFormValue {
  readonly nom: string;
  readonly categorie_id: string | number | null;
  readonly reference: string | null;
  readonly description: string | null;
  readonly quantite: unknown;
  readonly prix_achat: unknown;
  readonly prix_vente: unknown;
  readonly prix_detail: unknown;
  readonly prix_master: unknown;
  readonly date_achat: string | null;
}

function text(value: unknown): string {
  return value === null || value === undefined ? '' : String(value);
}

/** The multipart creation; the acquisition date's name depends on whether a picture goes with it. */
export function creationForm(v: ProductFormValue, image: File | null): FormData {
  const f = new FormData();
  const figures = formFigures(v.quantite, v.prix_achat, v.prix_vente);
  f.append('nom', v.nom);
  f.append('categorie_id', text(v.categorie_id));
  f.append('quantite', text(v.quantite));
  f.append('prix_vente', text(v.prix_vente));
  f.append('prix_detail', text(v.prix_detail));
  f.append('prix_master', text(v.prix_master));
  f.append('reference', text(v.reference).trim() === '' ? '' : text(v.reference));
  f.append('prix_achat', text(v.prix_achat));
  f.append('montantPaye', String(figures.totalInvesti));
  f.append('montantEstime', String(figures.margePrevue));
  f.append('description', text(v.description));
  if (image) {
    f.append('date_achat', text(v.date_achat));
    f.append('image', image, image.name);
  } else {
    f.append('dateAchat', text(v.date_achat));
  }
  return f;
}

/**
 * The multipart update: locked prices leave retail and wholesale empty
 * (unchanged for the service). `loadedQuantity` is the stock the form showed
 * when it opened: the service applies only the difference the user typed, so
 * sales made while the form was open are not undone.
 */
export function updateForm(
  v: ProductFormValue,
  image: File | null,
  pricesLocked: boolean,
  loadedQuantity: number | null,
): FormData {
  const f = new FormData();
  f.append('nom', v.nom);
  f.append('reference', text(v.reference).trim() === '' ? '' : text(v.reference));
  f.append('prix_detail', pricesLocked ? '' : text(v.prix_detail));
  f.append('prix_master', pricesLocked ? '' : text(v.prix_master));
  f.append('categorie_id', text(v.categorie_id));
  f.append('description', text(v.description));
  f.append('quantite', text(v.quantite));
  if (loadedQuantity !== null) f.append('quantite_initiale', String(loadedQuantity));
  f.append('prix_vente', text(v.prix_vente));
  f.append('prix_achat', text(v.prix_achat));
  if (image) f.append('image', image, image.name);
  return f;
}

/** Edition when the last path segment is a number above 0. */
export function editedId(lastSegment: string | undefined): number | null {
  const n = Number(lastSegment);
  return Number.isInteger(n) && n > 0 ? n : null;
}
