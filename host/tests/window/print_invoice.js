// Body of an async function run in the desktop interface (after
// till_first_sale.js) until it answers { done } or { failed }: after the
// first sale, the invoice it offers, then its "Imprimer Facture", which must
// print the service's PDF through the host.

const printInvoice = async () => {
  const print = await waitFor("le bouton d'impression", () => button("Imprimer Facture"));
  // The invoice's own data must be there: the number the PDF will carry.
  const number = await waitFor("le numéro de facture", () => document.body.textContent.match(/FAC-\d{4}-\d{5}/)?.[0]);
  print.click();
  const outcome = await waitFor("l'issue de l'impression", () =>
    toasts().find((t) => t === "Document prêt à imprimer" || /Erreur/.test(t)), 20000);
  if (outcome !== "Document prêt à imprimer") return { failed: "impression : " + outcome, number, ...facts() };
  return { done: true, number, ...facts() };
};

try {
  await waitFor("l'interface", () => document.querySelector("app-root")?.children.length);
  // A run that stopped after the sale picks up on the invoice.
  if (/\/facture\/\d+$/.test(route())) return await printInvoice();
  const sale = await firstSale();
  if (!sale.sold) return sale;
  const invoice = await waitFor("l'offre de facture", () => button("Facture"));
  invoice.click();
  await waitFor("la facture", () => /\/facture\/\d+$/.test(route()));
  return await printInvoice();
} catch (error) {
  return { retry: String(error?.message ?? error), ...facts() };
}
