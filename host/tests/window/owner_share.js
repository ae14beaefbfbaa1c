// Body of an async function run in the desktop interface (after
// till_first_sale.js for its helpers), again and again until it answers
// { done } or { failed }: the first start's owner, then the settings screen,
// where the owner turns on "Partager la caisse sur le réseau local" and is
// shown the address the other tills open.
try {
  await waitFor("l'interface", () => document.querySelector("app-root")?.children.length);
  if (!window.__ownerReady) {
    if (route() === "/login" || route() === "" || route() === "/") {
      const creating = () => [...document.querySelectorAll("h1, h2")].some((h) => /Création du compte propriétaire/.test(h.textContent));
      await waitFor("la création du compte propriétaire", creating, 10000);
      fill("#owner-name", owner.name);
      fill("#owner-email", owner.email);
      fill("#owner-password", owner.password);
      fill("#owner-confirmation", owner.password);
      fill("#owner-shop", owner.shop);
      const nature = await waitFor("la nature Commerce Général", () =>
        [...document.querySelectorAll("#owner-nature option")].find((o) => o.textContent.trim() === "Commerce Général"));
      fill("#owner-nature", nature.value);
      button("Créer le compte propriétaire").click();
    }
    await waitFor("l'accueil", () => route() === "/accueil", 15000);
    window.__ownerReady = true;
    location.hash = "#/profils";
  }
  const box = await waitFor("l'interrupteur du partage", () => document.querySelector('[data-test="network-share-toggle"]'), 10000);
  if (!window.__clicked) {
    if (box.checked) return { failed: "la caisse est déjà partagée au premier démarrage", ...facts() };
    window.__clicked = true;
    box.click();
  }
  const address = await waitFor("l'adresse des autres caisses", () =>
    document.querySelector('[data-test="network-share-address"]')?.textContent.trim(), 20000);
  const toast = await waitFor("le message", () => toasts().find((t) => /partagée/.test(t)), 5000);
  return { done: true, address, toast, checked: box.checked };
} catch (error) {
  return { retry: String(error?.message ?? error), ...facts() };
}
