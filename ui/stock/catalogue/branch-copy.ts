import type { BranchStock } from './product.service';

/** French grouping with a no-break space, as a person would type it. */
function frenchDigits(n: number): string {
  return new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 0 }).format(n);
}

/** What "Copier pour le client" puts on the clipboard for one branch. */
export function branchCopyText(productName: string, b: BranchStock): string {
  const price =
    b.prix_vente === null || b.prix_vente === undefined
      ? 'Non précisé'
      : `${frenchDigits(Number(b.prix_vente))} F`;
  return [
    'Disponibilité Tobaro :',
    `Produit : ${productName}`,
    `Établissement : ${b.nom}`,
    `Adresse : ${b.adresse ?? ''}`,
    `Téléphone : ${b.telephone ?? ''}`,
    `Stock disponible : ${b.quantite}`,
    `Prix unitaire : ${price}`,
  ].join('\n');
}
