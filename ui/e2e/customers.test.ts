import type { Page } from 'playwright-core';

import { routePath, signIn, waitForRoute, waitForToast } from './app-page';
import { createProduct, openApiSession, recordSale, type ApiSession } from './api-session';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';

const owner = {
  name: 'Aminata Coulibaly',
  email: 'aminata@example.ml',
  password: 'Bamako-2025!',
  nom: 'Quincaillerie du Fleuve',
  natureSlug: 'default',
};
const ciment = { nom: 'Sac de ciment 50 kg', reference: 'CIM-50', prix: 5000, quantite: 20 };

async function go(page: Page, path: string): Promise<void> {
  await page.evaluate((p) => (location.hash = `#${p}`), path);
  await waitForRoute(page, path);
}

/** Text of the first match, spaces normalised ("" when there is none). */
async function text(page: Page, selector: string): Promise<string> {
  const found = page.locator(selector).first();
  if ((await found.count()) === 0) return '';
  return ((await found.textContent()) ?? '').replace(/\s+/g, ' ').trim();
}

async function texts(page: Page, selector: string): Promise<string[]> {
  return (await page.locator(selector).allTextContents()).map((t) => t.replace(/\s+/g, ' ').trim());
}

describe('customers, the search dialog and the home screen, end to end', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;
  let api: ApiSession;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    api = await openApiSession(service.baseUrl, owner);
    const product = await createProduct(service.baseUrl, api, {
      nom: ciment.nom,
      reference: ciment.reference,
      quantite: ciment.quantite,
      prix_achat: 4000,
      prix_vente: ciment.prix,
      prix_detail: ciment.prix,
    });
    // Two sacks on credit to Moussa Diarra, 3 000 F paid: a debtor of 7 000 F.
    await recordSale(service.baseUrl, api, product, {
      prix: ciment.prix,
      quantite: 2,
      remise: 0,
      credit: { avance: 3000 },
    });
    ({ browser, page } = await openInterface(service.baseUrl));
  });

  afterAll(async () => {
    await closeInterface(browser, service);
  });

  it('shows on the home screen the sale made before signing in', async () => {
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    await expect
      .poll(() => text(page, '[data-test="turnover"]'), { timeout: 15_000 })
      .toBe('10 000 FCFA');
    expect(await text(page, '[data-test="sales-count"]')).toBe('1 transactions');
    expect(await text(page, '[data-test="customer-count"]')).toBe('1 comptes');
    expect(await texts(page, '[data-test="recent-line"]')).toEqual([
      expect.stringContaining(ciment.nom),
    ]);
    expect(await text(page, '[data-test="top-seller"]')).toContain('2 vendus');
    // The chart is drawn on its canvas.
    await expect
      .poll(() =>
        page.evaluate(() => {
          const canvas = document.querySelector('[data-test="activity-chart"]');
          return canvas instanceof HTMLCanvasElement && canvas.width > 0;
        }),
      )
      .toBe(true);
  });

  it('finds the debtor with "@" and a name, and opens the debtors screen', async () => {
    await page.keyboard.press('Control+k');
    const field = page.locator('app-global-search input[type="search"]');
    await field.waitFor({ timeout: 5_000 });
    await field.fill('@Mous');
    await expect
      .poll(() => text(page, '[data-test="search-customer"]'), { timeout: 10_000 })
      .toContain('Moussa Diarra');
    expect(await text(page, '[data-test="search-customer"]')).toContain('Crédit: 7');
    expect(await page.locator('[data-filter="clients"]').getAttribute('class')).toContain('active');
    await page.keyboard.press('Enter');
    await expect.poll(() => routePath(page)).toBe('/credits/debtors');
    await expect.poll(() => page.locator('app-global-search .search-dialog').count()).toBe(0);
    await expect
      .poll(() => text(page, '[data-test="debtor-row"]'), { timeout: 10_000 })
      .toContain('Moussa Diarra');
  });

  it('creates a customer from the customers screen and lists it', async () => {
    await go(page, '/clients/index');
    await expect
      .poll(() => text(page, '[data-test="customer-count"]'), { timeout: 10_000 })
      .toBe('1');
    await page.locator('[data-test="new-customer"]').click();
    await page.locator('#cf-nom').waitFor({ timeout: 5_000 });
    await page.fill('#cf-nom', 'Kadiatou Sow');
    await page.fill('#cf-tel', '76 12 34 56');
    await page.fill('#cf-plafond', '500000');
    const posted = page.waitForRequest(
      (r) => r.method() === 'POST' && r.url().endsWith('/api/clients'),
    );
    await page.locator('[data-test="save-customer"]').click();
    const body = JSON.parse((await posted).postData() ?? '{}');
    expect(body).toMatchObject({ id: null, nom: 'Kadiatou Sow', plafond_credit: 500000 });
    expect(typeof body.idempotency_key).toBe('string');
    await waitForToast(page, 'Nouveau client enregistré avec succès');
    await expect
      .poll(async () => (await texts(page, '[data-test="customer-row"]')).join(' | '), {
        timeout: 10_000,
      })
      .toMatch(/Kadiatou Sow/);
    expect(await page.locator('[data-test="customer-row"]').count()).toBe(2);
    expect(await text(page, '[data-test="customer-count"]')).toBe('2');
    const row = page.locator('[data-test="customer-row"]', { hasText: 'Kadiatou Sow' });
    expect(await row.textContent()).toContain('Plafond: 500 000 F');
    // A customer without purchases can be deleted; the debtor cannot.
    expect(await row.locator('[data-test="delete"]').count()).toBe(1);
    const debtor = page.locator('[data-test="customer-row"]', { hasText: 'Moussa Diarra' });
    expect(await debtor.locator('[data-test="delete"]').count()).toBe(0);
    expect(await debtor.locator('[data-test="remind"]').count()).toBe(1);
  });
});
