import type { Page } from 'playwright-core';

import { signIn, waitForRoute, waitForToast } from './app-page';
import { authorisedHeaders, createProduct, openApiSession, type ApiSession } from './api-session';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';

const owner = {
  name: 'Adama Sangaré',
  email: 'adama@example.ml',
  password: 'Bamako-2025!',
  nom: 'Quincaillerie du Fleuve',
  natureSlug: 'default',
};
const lampe = { nom: 'Lampe solaire', reference: 'LAMP-1', quantite: 6, prix: 7500 };
const N = '\u202f';

/** Two lamps, cash, as the point of sale posts them; answers the sale's id. */
async function recordTwoLampSale(
  baseUrl: string,
  api: ApiSession,
  produitId: number,
): Promise<number> {
  const produit = { id: produitId, nom: lampe.nom, stock: { prix_vente: lampe.prix } };
  const answer = await fetch(`${baseUrl}/api/ventes`, {
    method: 'POST',
    headers: { ...authorisedHeaders(api), 'Content-Type': 'application/json' },
    body: JSON.stringify({
      produits: [
        {
          produits: produit,
          prix: lampe.prix,
          surplus_unitaire: 0,
          remise_unitaire: 0,
          prix_vendu: lampe.prix,
          quantite: 2,
          montant: lampe.prix,
        },
      ],
      montant_total: 2 * lampe.prix,
      date: new Date().toISOString().slice(0, 19).replace('T', ' '),
      remise: 0,
      surplus: 0,
      client_nom: 'ANONYME',
      client_numero: '',
      adresse: '',
      type_paiement: 'contant',
      moyen_paiement: 'especes',
      montant_recu: 2 * lampe.prix,
      monnaie_rendue: 0,
      montant_avance: 0,
      is_proforma: false,
    }),
  });
  if (answer.status !== 201)
    throw new Error(`POST /api/ventes answered ${answer.status}: ${await answer.text()}`);
  return Number(((await answer.json()) as { venteID: number }).venteID);
}

async function serviceStock(baseUrl: string, api: ApiSession): Promise<number> {
  const answer = await fetch(`${baseUrl}/api/produits`, { headers: authorisedHeaders(api) });
  const body = (await answer.json()) as
    | { nom: string; stock?: { quantite?: number | string } }[]
    | { data: { nom: string; stock?: { quantite?: number | string } }[] };
  const product = (Array.isArray(body) ? body : body.data).find((p) => p.nom === lampe.nom);
  return Number(product?.stock?.quantite);
}

describe('the sales history, end to end', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;
  let api: ApiSession;
  let venteId: number;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    api = await openApiSession(service.baseUrl, owner);
    const produitId = await createProduct(service.baseUrl, api, {
      nom: lampe.nom,
      reference: lampe.reference,
      quantite: lampe.quantite,
      prix_achat: lampe.prix / 2,
      prix_vente: lampe.prix,
      prix_detail: lampe.prix,
    });
    venteId = await recordTwoLampSale(service.baseUrl, api, produitId);
    ({ browser, page } = await openInterface(service.baseUrl));
  });

  afterAll(() => closeInterface(browser, service));

  const saleRow = () =>
    page.locator('[data-test="history-row"]', { hasText: `#${String(venteId).padStart(4, '0')}` });

  it("takes one lamp back from today's sale, then cancels the sale", async () => {
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    await page.evaluate(() => (location.hash = '#/ventes/historique'));
    await waitForRoute(page, '/ventes/historique');
    await saleRow().waitFor({ timeout: 10_000 });
    expect(await saleRow().locator('[data-test="amount"]').innerText()).toBe(`15${N}000 FCFA`);

    await saleRow().locator('[data-test="retour"]').click();
    const panel = page.locator('[data-test="correction"]');
    await panel.waitFor();
    await panel.locator('[data-test="moins"]').click();
    await expect
      .poll(() => panel.locator('[data-test="impact-amount"]').innerText())
      .toBe(`-7${N}500 FCFA`);
    expect(await panel.locator('[data-test="impact-label"]').innerText()).toBe(
      'Remboursement client :',
    );
    const posted = page.waitForRequest(
      (r) => r.method() === 'POST' && r.url().endsWith('/api/retourvente'),
    );
    await panel.locator('[data-test="confirmer-retour"]').click();
    expect(JSON.parse((await posted).postData() ?? '{}')).toMatchObject({
      vente_id: venteId,
      montant_total: lampe.prix,
      remise: 0,
      produits: [{ quantite: 1, prix_unitaire: lampe.prix, remise: 0 }],
    });
    await waitForToast(page, 'Audit de retour validé');
    await expect.poll(() => panel.count()).toBe(0);
    await expect
      .poll(() => saleRow().locator('[data-test="amount"]').innerText(), { timeout: 10_000 })
      .toBe(`7${N}500 FCFA`);
    expect(await saleRow().innerText()).toContain('1 art.');
    expect(await serviceStock(service.baseUrl, api)).toBe(lampe.quantite - 1);

    // The detail names the sale's events in the sales journal by their sequence numbers.
    await saleRow().locator('[data-test="details"]').click();
    const journal = page.locator('[data-test="journal"]');
    await expect.poll(() => journal.count(), { timeout: 10_000 }).toBe(1);
    expect(await journal.innerText()).toMatch(/Journal n° \d+[\s\S]*Journal n° \d+/);
    await page.locator('[data-test="detail"]').getByRole('button', { name: 'Fermer' }).click();

    await saleRow().locator('[data-test="supprimer"]').click();
    const cancelled = page.waitForRequest((r) => r.url().includes(`/api/annulevente/${venteId}`));
    await page.locator('[data-test="confirmer-annulation"]').click();
    expect((await cancelled).method()).toBe('POST');
    await waitForToast(page, 'Vente annulée avec succès');
    await expect
      .poll(() => saleRow().locator('[data-test="statut"]').innerText(), { timeout: 10_000 })
      .toBe('annulee');
    expect(await serviceStock(service.baseUrl, api)).toBe(lampe.quantite);
  });
});
