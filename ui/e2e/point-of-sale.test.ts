import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';

import { routePath, signIn, toastTexts, waitForRoute, waitForToast } from './app-page';
import { authorisedHeaders, createProduct, openApiSession, type ApiSession } from './api-session';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';

const owner = {
  name: 'Fatoumata Keïta',
  email: 'fatou@example.ml',
  password: 'Niger-2025!',
  nom: 'Alimentation du Marché',
  natureSlug: 'default',
};
const savon = { nom: 'Savon Karité', reference: 'SAV-01', quantite: 10, prix: 500 };
const riz = { nom: 'Riz parfumé 5 kg', reference: 'RIZ-5', quantite: 8, prix: 4000 };
const resultsDir = fileURLToPath(new URL('../test-results', import.meta.url));
const QUEUED_TEXT =
  'Vente enregistrée en local (mode hors-ligne). Elle sera synchronisée au retour du réseau.';

/** A product as the product form sends it. */
function productFields(p: typeof savon): Record<string, string | number> {
  return {
    nom: p.nom,
    reference: p.reference,
    quantite: p.quantite,
    prix_achat: p.prix / 2,
    prix_vente: p.prix,
    prix_detail: p.prix,
  };
}

/** The stock of a product as the service has it. */
async function serviceStock(baseUrl: string, api: ApiSession, nom: string): Promise<number> {
  const answer = await fetch(`${baseUrl}/api/produits`, { headers: authorisedHeaders(api) });
  const body = (await answer.json()) as
    | { nom: string; stock?: { quantite?: number | string } }[]
    | { data: { nom: string; stock?: { quantite?: number | string } }[] };
  const product = (Array.isArray(body) ? body : body.data).find((p) => p.nom === nom);
  return Number(product?.stock?.quantite);
}

function row(page: Page, name: string) {
  return page.locator('[data-test="pos-row"]', { hasText: name });
}

async function openSaleScreen(page: Page): Promise<void> {
  await page.evaluate(() => (location.hash = '#/vente/create'));
  await waitForRoute(page, '/vente/create');
  await row(page, savon.nom).waitFor({ timeout: 10_000 });
}

/** The pending sales in the offline store. */
function queuedSales(page: Page): Promise<Record<string, unknown>[]> {
  return page.evaluate(async () => {
    const db = await new Promise<IDBDatabase>((done, fail) => {
      const request = indexedDB.open('tobaro_pos_offline');
      request.onsuccess = () => done(request.result);
      request.onerror = () => fail(request.error);
    });
    const all = await new Promise<Record<string, unknown>[]>((done) => {
      const request = db.transaction('ventes_queue').objectStore('ventes_queue').getAll();
      request.onsuccess = () => done(request.result as Record<string, unknown>[]);
    });
    db.close();
    return all;
  });
}

/** Puts a sale back in the queue, as if its confirmation had been lost on the way. */
function requeue(page: Page, entry: Record<string, unknown>): Promise<void> {
  return page.evaluate(async (e) => {
    const db = await new Promise<IDBDatabase>((done, fail) => {
      const request = indexedDB.open('tobaro_pos_offline');
      request.onsuccess = () => done(request.result);
      request.onerror = () => fail(request.error);
    });
    const tx = db.transaction('ventes_queue', 'readwrite');
    tx.objectStore('ventes_queue').put(e);
    await new Promise((done) => (tx.oncomplete = done));
    db.close();
  }, entry);
}

describe('the point of sale, end to end', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;
  let api: ApiSession;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    api = await openApiSession(service.baseUrl, owner);
    await createProduct(service.baseUrl, api, productFields(savon));
    await createProduct(service.baseUrl, api, productFields(riz));
    ({ browser, page } = await openInterface(service.baseUrl));
  });

  afterAll(() => closeInterface(browser, service));

  it('records a cash sale with a line discount and a global discount', async () => {
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    await openSaleScreen(page);
    await row(page, savon.nom).click();
    await waitForToast(page, `${savon.nom} ajouté au panier`);
    await row(page, savon.nom).click();
    await expect.poll(() => page.locator('[data-test="cart-count"]').innerText()).toBe('1');

    // The scanner: fast keys, then Enter, with no field focused.
    await page.locator('h1').click();
    await page.keyboard.type(riz.reference, { delay: 10 });
    await page.keyboard.press('Enter');
    await waitForToast(page, `Scanné : ${riz.nom}`);
    await expect.poll(() => page.locator('[data-test="cart-count"]').innerText()).toBe('2');

    await page.keyboard.press('F3');
    const lines = page.locator('[data-test="cart-line"]');
    await expect.poll(() => lines.count()).toBe(2);
    expect(await lines.nth(0).locator('input[aria-label="Quantité"]').inputValue()).toBe('2');
    await lines.nth(0).locator('[data-test="line-remise"]').fill('50');
    await expect
      .poll(() => lines.nth(0).locator('[data-test="line-total"]').innerText())
      .toBe('900 F');
    await page.fill('#pos-remise', '300');
    await page.press('#pos-remise', 'Tab');
    await expect.poll(() => page.locator('[data-test="net"]').innerText()).toBe('4 700 FCFA');

    await page.locator('[data-method="especes"]').click();
    await expect.poll(() => page.inputValue('#pos-recu')).toBe('4700');
    await page.getByRole('button', { name: '5 000', exact: true }).click();
    await expect
      .poll(() => page.locator('[data-test="change"]').innerText())
      .toBe('Monnaie à rendre : +300 FCFA');
    await mkdir(resultsDir, { recursive: true });
    await page.screenshot({ path: join(resultsDir, 'point-of-sale-cart.png') });

    const posted = page.waitForRequest(
      (r) => r.method() === 'POST' && r.url().endsWith('/api/ventes'),
    );
    const answered = page.waitForResponse(
      (r) => r.request().method() === 'POST' && r.url().endsWith('/api/ventes'),
    );
    await page.keyboard.press('F4');
    const body = JSON.parse((await posted).postData() ?? '{}');
    expect(body).toMatchObject({
      montant_total: 4700,
      remise: 300,
      surplus: 0,
      client_nom: 'ANONYME',
      type_paiement: 'contant',
      moyen_paiement: 'especes',
      montant_recu: 5000,
      monnaie_rendue: 300,
      montant_avance: 0,
      is_proforma: false,
    });
    expect(
      body.produits.map((l: { quantite: number; remise_unitaire: number }) => [
        l.quantite,
        l.remise_unitaire,
      ]),
    ).toEqual([
      [2, 50],
      [1, 0],
    ]);
    const response = await answered;
    expect(response.status()).toBe(201);

    const dialog = page.getByRole('dialog', { name: 'Vente Réussie' });
    await dialog.waitFor();
    expect(await dialog.innerText()).toContain(
      'La transaction a été enregistrée. Voulez-vous générer la facture client maintenant ?',
    );
    await dialog.getByRole('button', { name: 'Facture' }).click();
    // The sale's id from the invoice's address: the answer's body may be gone once the page
    // moves on, which it does as soon as the sale is recorded.
    await expect
      .poll(() => routePath(page), { timeout: 10_000 })
      .toMatch(/^\/clients\/facture\/\d+$/);
    const venteID = Number((await routePath(page)).split('/').pop());
    expect(venteID).toBeGreaterThan(0);
    const number = `FAC-${new Date().getFullYear()}-${String(venteID).padStart(5, '0')}`;
    await expect
      .poll(() => page.locator('[data-test="invoice-number"]').innerText(), { timeout: 10_000 })
      .toBe(`N° : ${number}`);
    const sheet = await page.locator('[data-test="a4-preview"]').innerText();
    expect(sheet).toContain(' PAYÉ / SOLDÉ '.trim());
    expect(sheet).toMatch(/Sous-Total Brut :\s*5 000 FCFA/);
    expect(sheet).toMatch(/Remise Commerciale \(-\) :\s*- 300 FCFA/);
    expect(sheet).toMatch(/Net Encaissé \(Comptant\)\s*4 700 FCFA/);
    expect(await serviceStock(service.baseUrl, api, savon.nom)).toBe(8);
    expect(await serviceStock(service.baseUrl, api, riz.nom)).toBe(7);
  });

  it('sells offline, then the synchronisation records the sale once', async () => {
    // Reading the list again caches the stock the service now has.
    await page.reload({ waitUntil: 'load' });
    await openSaleScreen(page);
    await expect
      .poll(() => row(page, savon.nom).locator('[data-test="stock-cell"]').innerText())
      .toBe('8 en stock');
    await page.screenshot({ path: join(resultsDir, 'point-of-sale-table.png') });

    // The synchronisation's answers, read on their way to the page.
    const syncAnswers: { offline_id: string }[][] = [];
    await page.route('**/api/ventes/sync-offline', async (route) => {
      const response = await route.fetch();
      syncAnswers.push(((await response.json()) as { synced: { offline_id: string }[] }).synced);
      await route.fulfill({ response });
    });
    try {
      await browser.context.setOffline(true);
      await waitForToast(
        page,
        'Mode Hors-Ligne activé. La caisse reste opérationnelle et synchronisera dès le retour du réseau.',
      );
      await row(page, savon.nom).click();
      await page.keyboard.press('F4');
      await page.locator('[data-test="validate"]').waitFor();
      await page.keyboard.press('F4');
      await waitForToast(page, QUEUED_TEXT);
      await expect
        .poll(() => row(page, savon.nom).locator('[data-test="stock-cell"]').innerText())
        .toBe('7 en stock');
      await expect.poll(() => page.locator('[data-test="cart-count"]').innerText()).toBe('0');
      const [queued] = await queuedSales(page);
      expect(queued).toMatchObject({
        client_nom: 'ANONYME',
        montant_total: 500,
        is_proforma: false,
      });
      expect(await serviceStock(service.baseUrl, api, savon.nom)).toBe(8);

      await browser.context.setOffline(false);
      await expect.poll(() => syncAnswers.length, { timeout: 15_000 }).toBe(1);
      expect(syncAnswers[0].map((s) => s.offline_id)).toEqual([queued['offline_id']]);
      await expect.poll(() => queuedSales(page).then((q) => q.length)).toBe(0);
      expect(await serviceStock(service.baseUrl, api, savon.nom)).toBe(7);

      // The confirmation "lost": the same sale goes out a second time.
      await browser.context.setOffline(true);
      await requeue(page, queued);
      await browser.context.setOffline(false);
      await expect.poll(() => syncAnswers.length, { timeout: 15_000 }).toBe(2);
      expect(syncAnswers[1].filter((s) => s.offline_id === queued['offline_id']).length).toBe(1);
      await expect.poll(() => queuedSales(page).then((q) => q.length)).toBe(0);
      expect(await serviceStock(service.baseUrl, api, savon.nom)).toBe(7);
      expect(await toastTexts(page)).not.toContain('Erreur lors de la validation');
    } finally {
      await page.unroute('**/api/ventes/sync-offline');
      await browser.context.setOffline(false);
    }
  });
});
