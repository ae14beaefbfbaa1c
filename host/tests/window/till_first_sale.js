// Shared by the whole-application page scripts (the page driver puts it before
// them): helpers over the page, and the first start of a till from the owner
// form to one cash sale recorded through the point of sale. `firstSale`
// answers { sold: true } or a { failed } report; it picks up from whatever
// screen it finds, since a page load in between restarts the script.
const owner = { name: "Mariam Diallo", email: "mariam@example.ml", password: "Bamako-2025!", shop: "Boutique du Quai" };
const product = { nom: "Savon Karité", reference: "SAV-01", prix: 500 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const waitFor = async (what, test, ms = 15000) => {
  for (let end = Date.now() + ms; Date.now() < end; await sleep(50)) {
    const value = test();
    if (value) return value;
  }
  throw new Error("attendu en vain : " + what);
};
const toasts = () => [...document.querySelectorAll(".toast-message")].map((t) => t.textContent.trim());
const fill = (selector, value) => {
  const field = document.querySelector(selector);
  if (!field) throw new Error("champ absent : " + selector);
  field.focus();
  field.value = value;
  field.dispatchEvent(new Event("input", { bubbles: true }));
  field.dispatchEvent(new Event("change", { bubbles: true }));
  field.dispatchEvent(new Event("blur", { bubbles: true }));
};
const button = (text) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === text);
const route = () => location.hash.replace(/^#/, "").split("?")[0];
const facts = () => ({
  route: route(),
  online: navigator.onLine,
  toasts: toasts(),
  badges: [...document.querySelectorAll("app-root [class*=badge], app-root [data-test*=connection]")].map((b) => b.textContent.trim()).filter(Boolean),
});

const firstSale = async () => {
  if (route() === "/login" || route() === "" || route() === "/") {
    // The sign-in screen shows first; the owner form replaces it once the
    // service has said it has no owner yet.
    const creating = () => [...document.querySelectorAll("h1, h2")].some((h) => /Création du compte propriétaire/.test(h.textContent));
    try {
      await waitFor("la création du compte propriétaire", creating, 10000);
    } catch {
      const shown = [...document.querySelectorAll("h1, h2")].map((h) => h.textContent.trim());
      return { failed: "pas de création du compte propriétaire ; à l'écran : " + JSON.stringify(shown), ...facts() };
    }
    fill("#owner-name", owner.name);
    fill("#owner-email", owner.email);
    fill("#owner-password", owner.password);
    fill("#owner-confirmation", owner.password);
    fill("#owner-shop", owner.shop);
    // The general shop: its sale screen is the plain point of sale.
    const nature = await waitFor("la nature Commerce Général", () =>
      [...document.querySelectorAll("#owner-nature option")].find((o) => o.textContent.trim() === "Commerce Général"));
    fill("#owner-nature", nature.value);
    button("Créer le compte propriétaire").click();
  }

  // An owner with one shop goes through the shop selection straight to the
  // home screen; a till that believes itself offline stops at an empty list.
  const home = () => route() === "/accueil" || route() === "/vente/create";
  try {
    await waitFor("l'accueil", home, 15000);
  } catch {
    const shown = [...document.querySelectorAll("h1, h2, h3")].map((h) => h.textContent.trim());
    return { failed: "l'interface est sur " + route() + " au lieu de l'accueil ; à l'écran : " + JSON.stringify(shown), ...facts() };
  }

  const headers = {
    Accept: "application/json",
    Authorization: "Bearer " + localStorage.getItem("access_token"),
    "X-Boutique-Id": localStorage.getItem("boutique_id"),
  };
  if (route() !== "/vente/create") {
    // The catalogue is set up straight through the service: what is under test is the sale.
    const listed = await (await fetch("http://127.0.0.1:8001/api/produits", { headers })).json();
    const list = Array.isArray(listed) ? listed : listed?.data;
    if (!Array.isArray(list)) return { failed: "liste des produits illisible : " + JSON.stringify(listed), ...facts() };
    if (!list.some((p) => p.nom === product.nom)) {
      const form = new FormData();
      for (const [k, v] of Object.entries({ nom: product.nom, reference: product.reference, quantite: 10, prix_achat: 250, prix_vente: product.prix, prix_detail: product.prix })) {
        form.append(k, String(v));
      }
      const created = await fetch("http://127.0.0.1:8001/api/produits", { method: "POST", headers, body: form });
      if (created.status !== 201) return { failed: "produit refusé : " + created.status + " " + (await created.text()), ...facts() };
    }
    location.hash = "#/vente/create";
    await waitFor("l'écran de vente", () => route() === "/vente/create");
  }

  const row = await waitFor("le produit à la caisse", () =>
    [...document.querySelectorAll('[data-test="pos-row"]')].find((r) => r.textContent.includes(product.nom)));
  row.click();
  await waitFor("le panier", () => document.querySelector('[data-test="cart-count"]')?.textContent.trim() === "1");
  const f4 = () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "F4", bubbles: true }));
  f4();  // opens the cart
  const cash = await waitFor("le paiement en espèces", () => document.querySelector('[data-method="especes"]'));
  cash.click();
  await waitFor("le montant reçu", () => document.querySelector("#pos-recu")?.value === String(product.prix));
  f4();  // records the sale
  const outcome = await waitFor("l'issue de la vente", () =>
    document.querySelector("#sale-done-title")?.textContent.trim() ||
    toasts().find((t) => /hors-ligne|Erreur|erreur/.test(t)), 20000);
  if (outcome !== "Vente Réussie") return { failed: "la vente n'a pas été enregistrée par le service : " + outcome, ...facts() };
  return { sold: true };
};
