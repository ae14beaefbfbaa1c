// Body of an async function run in the desktop interface (after
// till_first_sale.js), again and again until it answers { done } or
// { failed }: a page load in between (the first start's sign-in) only
// restarts it. First start → owner and shop → one product → one cash sale
// through the point of sale.

try {
  await waitFor("l'interface", () => document.querySelector("app-root")?.children.length);
  const sale = await firstSale();
  if (!sale.sold) return sale;
  return { done: true, ...facts() };
} catch (error) {
  return { retry: String(error?.message ?? error), ...facts() };
}
