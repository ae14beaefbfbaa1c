import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';

import { routePath, signIn, toastTexts, waitForRoute, waitForToast } from './app-page';
import { createProduct, openApiSession, recordSale, type ApiSession } from './api-session';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';

const owner = {
  name: 'Fatoumata Keita',
  email: 'fatoumata@example.ml',
  password: 'Segou-2026!',
  nom: 'Boutique du Marché',
  natureSlug: 'default',
};
const riz = { nom: 'Sac de riz 25 kg', reference: 'RIZ-25', prix: 5000 };

async function go(page: Page, path: string): Promise<void> {
  await page.evaluate((p) => (location.hash = `#${p}`), path);
  await waitForRoute(page, path);
}

/** Text of an element, spaces normalised. */
async function text(page: Page, selector: string): Promise<string> {
  return ((await page.locator(selector).first().textContent()) ?? '').replace(/\s+/g, ' ').trim();
}

describe("the shop's day, end to end: sales, an expense, the closing and its Ticket Z", () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;
  let api: ApiSession;
  let downloads: string;

  beforeAll(async () => {
    downloads = await mkdtemp(join(tmpdir(), 'tobaro-day-'));
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    api = await openApiSession(service.baseUrl, owner);
    const product = await createProduct(service.baseUrl, api, {
      nom: riz.nom,
      reference: riz.reference,
      quantite: 50,
      prix_achat: 4000,
      prix_vente: riz.prix,
      prix_detail: riz.prix,
    });
    // The day's sales: 10 000 F cash, 5 000 F by Wave, 10 000 F on credit with 3 000 F paid.
    await recordSale(service.baseUrl, api, product, { prix: riz.prix, quantite: 2, remise: 0 });
    await recordSale(service.baseUrl, api, product, {
      prix: riz.prix,
      quantite: 1,
      remise: 0,
      moyen: 'wave',
    });
    await recordSale(service.baseUrl, api, product, {
      prix: riz.prix,
      quantite: 2,
      remise: 0,
      credit: { avance: 3000 },
    });
    ({ browser, page } = await openInterface(service.baseUrl));
  });

  afterAll(async () => {
    await closeInterface(browser, service);
    if (downloads) await rm(downloads, { recursive: true, force: true });
  });

  it('records a cash expense once, from the form to the list', async () => {
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    await go(page, '/expenses/create');
    await page.locator('#expense-type').waitFor({ timeout: 10_000 });
    await page.selectOption('#expense-type', 'transport');
    await page.fill('#expense-amount', '2000');
    await page.fill('#expense-payee', 'Taxi-brousse');
    const posted = page.waitForRequest(
      (r) => r.method() === 'POST' && r.url().endsWith('/api/expenses'),
    );
    await page.locator('[data-test="expense-save"]').click();
    const body = JSON.parse((await posted).postData() ?? '{}');
    expect(body).toMatchObject({
      type: 'transport',
      montant: 2000,
      mode_paiement: 'especes',
      beneficiaire: 'Taxi-brousse',
      boutique_id: api.shopId,
    });
    expect(body.idempotency_key).toMatch(/^[0-9a-f]{32}$/);
    await waitForToast(page, 'Dépense créée avec succès');
    await expect.poll(() => routePath(page), { timeout: 10_000 }).toBe('/expenses/list');
    await page.locator('[data-test="expense-row"]').first().waitFor({ timeout: 10_000 });
    expect(await text(page, '[data-test="expense-row"]')).toContain('-2 000 FCFA');
    expect(await text(page, '[data-test="expense-row"]')).toContain('Taxi-brousse');
  });

  it("shows the day's cash flows, then closes it with a counted drawer", async () => {
    await go(page, '/caisse/cloture');
    // Expected: cash sales 10 000 + the credit advance 3 000 − the cash expense 2 000.
    await expect
      .poll(() => text(page, '[data-test="expected-cash"]'), { timeout: 10_000 })
      .toBe('11 000 FCFA');
    expect(await text(page, '[data-test="session-state"]')).toBe('Session Ouverte');

    await page.locator('[data-test="balance"]').click();
    await expect.poll(() => text(page, '[data-test="counted-cash"]')).toBe('11 000 FCFA');
    expect(await page.inputValue('#count-10000')).toBe('1');
    expect(await page.inputValue('#count-1000')).toBe('1');
    // The drawer holds a 500 note where the balancing put a 1 000 one: 500 F short.
    await page.fill('#count-1000', '0');
    await page.fill('#count-500', '1');
    await expect.poll(() => text(page, '[data-test="discrepancy-amount"]')).toBe('-500 FCFA');
    await page.fill('#closing-notes', 'Billet de 1 000 manquant');

    const posted = page.waitForRequest(
      (r) => r.method() === 'POST' && r.url().endsWith('/api/caisse/cloturer'),
    );
    await page.locator('[data-test="close-day"]').click();
    const body = JSON.parse((await posted).postData() ?? '{}');
    expect(body).toMatchObject({
      total_especes_physique: 10500,
      notes_cloture: 'Billet de 1 000 manquant',
      billetage: { '10000': 1, '500': 1, '1000': 0 },
    });
    expect(body).not.toHaveProperty('ecart_caisse');
    await waitForToast(page, 'Clôture de caisse validée et enregistrée !');

    // The Ticket Z opens; the day now reads closed.
    await page.locator('[data-test="ticket-z"]').waitFor({ timeout: 10_000 });
    // As the ticket reads: each label apart from its amount.
    const ticket = (await page.locator('[data-test="ticket-z"]').innerText()).replace(/\s+/g, ' ');
    expect(ticket).toContain('*** TICKET Z - CLÔTURE ***');
    expect(ticket).toContain('Solde Théorique : 11 000 F');
    expect(ticket).toContain('Espèces Réelles : 10 500 F');
    expect(ticket).toContain('ÉCART DE CAISSE : -500 F');
    expect(ticket).toContain('Ventes à crédit : 7 000 F');
    expect(ticket).toContain('Remarques : Billet de 1 000 manquant');
    await expect
      .poll(() => text(page, '[data-test="session-state"]'), { timeout: 10_000 })
      .toBe('Session Clôturée');
    expect(await text(page, '[data-test="closed-banner"]')).toContain(
      'Écart constaté : -500 FCFA.',
    );
  });

  it('prints the Ticket Z through the print window when the till has no receipt printer', async () => {
    await page.evaluate(() => {
      const w = window as unknown as { printed: number; print: () => void };
      w.printed = 0;
      w.print = () => {
        w.printed += 1;
      };
    });
    const before = (await toastTexts(page)).length;
    const [thermal] = await Promise.all([
      page.waitForResponse((r) => r.url().includes('/api/impression/ticket-z/')),
      page.locator('[data-test="ticket-z-print"]').click(),
    ]);
    expect(thermal.status()).toBe(501);
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { printed: number }).printed))
      .toBe(1);
    // A print of the page shows the ticket alone.
    await page.emulateMedia({ media: 'print' });
    expect(await page.locator('[data-test="ticket-z"]').isVisible()).toBe(true);
    expect(await page.locator('h1').first().isVisible()).toBe(false);
    expect(await page.locator('[data-test="ticket-z-print"]').isVisible()).toBe(false);
    await page.emulateMedia({ media: 'screen' });
    // No error toast: the missing printer is no fault of the cashier's.
    expect((await toastTexts(page)).slice(before).filter((t) => /imprimante/i.test(t))).toEqual([]);
    await page.getByRole('button', { name: 'Fermer' }).click();
  });

  it('keeps the closed day read-only, with the stored counts, and lists its report', async () => {
    await page.reload();
    await waitForRoute(page, '/caisse/cloture', 15_000);
    await expect
      .poll(() => text(page, '[data-test="session-state"]'), { timeout: 10_000 })
      .toBe('Session Clôturée');
    expect(await page.inputValue('#count-500')).toBe('1');
    expect(await page.locator('#count-10000').isDisabled()).toBe(true);
    expect(await page.locator('[data-test="close-day"]').count()).toBe(0);

    await go(page, '/rapports');
    await page.locator('[data-test="report-row"]').first().waitFor({ timeout: 10_000 });
    const row = await text(page, '[data-test="report-row"]');
    expect(row).toContain('10 500 FCFA');
    expect(row).toContain('-500 F');

    // The report's Ticket Z, read from the nested figures; the operator comes as a plain name.
    await page.locator('[data-test="report-row"] [title="Voir Ticket Z (80mm)"]').first().click();
    await page.locator('[data-test="report-ticket"]').waitFor({ timeout: 10_000 });
    const ticket = (await page.locator('[data-test="report-ticket"]').innerText()).replace(
      /\s+/g,
      ' ',
    );
    expect(ticket).toMatch(/TICKET Z DE CLÔTURE N° \S+/);
    expect(ticket).toContain(`Opérateur: ${owner.name}`);
    expect(ticket).toContain('Espèces Comptées: 10 500 F');
    expect(ticket).toContain('Écart de Caisse: -500 FCFA');
    await page.getByRole('button', { name: 'Fermer' }).click();

    // Its A4 report, as a PDF holding the day's figures.
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 15_000 }),
      page.locator('[data-test="report-row"] [title="Télécharger PDF A4"]').first().click(),
    ]);
    expect(download.suggestedFilename()).toMatch(/^rapport-\d{4}-\d{2}-\d{2}\.pdf$/);
    const file = join(downloads, 'rapport.pdf');
    await download.saveAs(file);
    expect((await readFile(file)).subarray(0, 5).toString()).toBe('%PDF-');
    await waitForToast(page, 'PDF téléchargé avec succès');
  });
});
