import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';

import { routePath, signIn, waitForRoute, waitForToast } from './app-page';
import { authorisedHeaders, createProduct, openApiSession, type ApiSession } from './api-session';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';

const run = promisify(execFile);
const owner = {
  name: 'Aminata Coulibaly',
  email: 'aminata@example.ml',
  password: 'Bamako-2025!',
  nom: 'Quincaillerie du Fleuve',
  natureSlug: 'default',
};
const ciment = { nom: 'Sac de ciment 50 kg', reference: 'CIM-50', prix: 5000, quantite: 20 };
const resultsDir = fileURLToPath(new URL('../test-results', import.meta.url));

async function go(page: Page, path: string): Promise<void> {
  await page.evaluate((p) => (location.hash = `#${p}`), path);
  await waitForRoute(page, path);
}

/** Stock of the product as the service has it. */
async function serviceStock(baseUrl: string, api: ApiSession): Promise<number> {
  const answer = await fetch(`${baseUrl}/api/produits`, { headers: authorisedHeaders(api) });
  const body = (await answer.json()) as { nom: string; stock?: { quantite?: number } }[];
  return Number(body.find((p) => p.nom === ciment.nom)?.stock?.quantite);
}

/** Text of an element, spaces normalised. */
async function text(page: Page, selector: string): Promise<string> {
  return ((await page.locator(selector).first().textContent()) ?? '').replace(/\s+/g, ' ').trim();
}

async function fillCart(page: Page): Promise<void> {
  await go(page, '/vente/create');
  const row = page.locator('[data-test="pos-row"]', { hasText: ciment.nom });
  await row.waitFor({ timeout: 10_000 });
  await row.click();
  await row.click();
  await expect.poll(() => page.locator('[data-test="cart-count"]').innerText()).toBe('1');
  await page.keyboard.press('F3');
  await page.fill('#pos-client-nom', 'Moussa Diarra');
  await page.fill('#pos-client-numero', '70112233');
}

describe('credit files, installments and proformas, end to end', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;
  let api: ApiSession;
  let downloads: string;
  let creditId = 0;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    api = await openApiSession(service.baseUrl, owner);
    await createProduct(service.baseUrl, api, {
      nom: ciment.nom,
      reference: ciment.reference,
      quantite: ciment.quantite,
      prix_achat: 4000,
      prix_vente: ciment.prix,
      prix_detail: ciment.prix,
    });
    downloads = await mkdtemp(join(tmpdir(), 'tobaro-credits-'));
    ({ browser, page } = await openInterface(service.baseUrl));
  });

  afterAll(async () => {
    await closeInterface(browser, service);
    if (downloads) await rm(downloads, { recursive: true, force: true });
  });

  it('opens the credit file of a credit sale made at the till', async () => {
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    // Two sacks on credit, 10 000 F, with 3 000 F paid at the sale.
    await fillCart(page);
    await page.locator('[data-method="credit"]').click();
    await page.fill('#pos-avance', '3000');
    await page.press('#pos-avance', 'Tab');
    await page.keyboard.press('F4');
    await expect
      .poll(() => routePath(page), { timeout: 10_000 })
      .toMatch(/^\/credits\/detail\/\d+$/);
    creditId = Number((await routePath(page)).split('/').pop());
    await page.locator('[data-test="situation"]').waitFor({ timeout: 10_000 });
    expect(await text(page, '[data-test="detail-title"]')).toContain(`Détails Vente #${creditId}`);
    expect(await text(page, '[data-test="detail-badge"]')).toBe('Partiellement Réglé (30%)');
    expect(await text(page, '[data-test="situation-remaining"]')).toBe('7 000 FCFA');
    expect(await text(page, '[data-test="situation-paid"]')).toBe('Déjà Payé: 3 000 F');
    expect(await text(page, '[data-test="customer"]')).toContain('Moussa Diarra');
    expect(await text(page, '[data-test="articles"]')).toContain(ciment.nom);

    // The credit list lists it.
    await go(page, '/credits/list');
    await page.locator('[data-test="credit-row"]').first().waitFor({ timeout: 10_000 });
    expect(await text(page, '[data-test="credit-row"]')).toContain('7 000 FCFA');
  });

  it('records an installment once and downloads its receipt', async () => {
    await go(page, `/credits/detail/${creditId}`);
    await page.getByRole('button', { name: 'Nouveau Versement' }).click();
    expect(await page.inputValue('#installment-amount')).toBe('7000');
    await page.fill('#installment-amount', '7001');
    await page.getByRole('button', { name: 'Valider le versement' }).click();
    await waitForToast(page, 'Le versement ne peut pas dépasser le solde restant (7 000 F)');

    await page.fill('#installment-amount', '2000');
    await page.selectOption('#installment-mode', 'Mobile Money');
    await page.fill('#installment-notes', 'Wave 778899');
    const posted = page.waitForRequest(
      (r) => r.method() === 'POST' && r.url().endsWith('/api/credits/payments'),
    );
    await page.getByRole('button', { name: 'Valider le versement' }).click();
    const body = JSON.parse((await posted).postData() ?? '{}');
    expect(body).toMatchObject({
      vente_id: creditId,
      montant: 2000,
      mode_paiement: 'Mobile Money',
      notes: 'Wave 778899',
    });
    expect(typeof body.idempotency_key).toBe('string');
    await waitForToast(page, 'Versement de 2 000 F enregistré avec succès');
    await expect
      .poll(() => text(page, '[data-test="situation-remaining"]'), { timeout: 10_000 })
      .toBe('5 000 FCFA');
    expect(await text(page, '[data-test="situation-later"]')).toBe(
      'Versements ultérieurs :2 000 FCFA',
    );

    // The same send repeated (a till retrying after a lost answer) records nothing more.
    const again = await fetch(`${service.baseUrl}/api/credits/payments`, {
      method: 'POST',
      headers: { ...authorisedHeaders(api), 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    expect(again.status).toBeLessThan(300);
    await page.reload();
    await page.locator('[data-test="situation"]').waitFor({ timeout: 10_000 });
    expect(await text(page, '[data-test="situation-remaining"]')).toBe('5 000 FCFA');
    expect(await text(page, '[data-test="tab-payments"]')).toBe('Versements & Acomptes (2)');

    await page.getByRole('button', { name: 'Nouveau Versement' }).click();
    await page.fill('#installment-amount', '1000');
    await page.getByRole('button', { name: 'Valider le versement' }).click();
    const receipt = page.getByRole('dialog', { name: 'Reçu de Versement' });
    await receipt.waitFor({ timeout: 10_000 });
    await mkdir(resultsDir, { recursive: true });
    await page.screenshot({ path: join(resultsDir, 'credit-detail.png') });
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 15_000 }),
      receipt.getByRole('button', { name: 'Télécharger le reçu' }).click(),
    ]);
    expect(download.suggestedFilename()).toMatch(
      new RegExp(`^recu_credit_${creditId}_\\d{4}-\\d{2}-\\d{2}\\.pdf$`),
    );
    const file = join(downloads, 'recu.pdf');
    await download.saveAs(file);
    expect((await readFile(file)).subarray(0, 5).toString()).toBe('%PDF-');
    const { stdout } = await run('pdftotext', ['-layout', file, '-']);
    expect(stdout).toContain('Moussa Diarra');
    await waitForToast(page, 'PDF téléchargé avec succès');
  });

  it('converts a proforma into a sale whose invoice opens', async () => {
    const before = await serviceStock(service.baseUrl, api);
    await fillCart(page);
    await page.getByRole('button', { name: 'Générer Devis / Pro-forma' }).click();
    await expect
      .poll(() => routePath(page), { timeout: 10_000 })
      .toMatch(/^\/credits\/detail\/\d+$/);
    const proformaId = Number((await routePath(page)).split('/').pop());
    await page.locator('[data-test="situation"]').waitFor({ timeout: 10_000 });
    expect(await text(page, '[data-test="detail-title"]')).toContain(
      `Bordereau Pro-forma #${proformaId}`,
    );
    expect(await serviceStock(service.baseUrl, api)).toBe(before);

    await go(page, '/ventes/proformas');
    const number = `PRO-${new Date().getFullYear()}-${String(proformaId).padStart(5, '0')}`;
    const row = page.locator('[data-test="proforma-row"]', { hasText: number });
    await row.waitFor({ timeout: 10_000 });
    await row.getByRole('button', { name: 'Convertir' }).click();
    await page.fill('#conversion-received', '9000');
    await page.getByRole('button', { name: 'Confirmer la Vente & Facturer' }).click();
    await waitForToast(page, 'Le montant reçu est inférieur au montant total de la vente');
    await page.getByRole('button', { name: '20 000' }).click();
    await expect
      .poll(() => text(page, '[data-test="conversion-change"]'), { timeout: 5_000 })
      .toBe('10 000 FCFA');
    await page.getByRole('button', { name: 'Confirmer la Vente & Facturer' }).click();
    await waitForToast(page, 'Bordereau pro-forma converti en vente définitive avec succès !');
    await waitForRoute(page, `/produits/facture/${proformaId}`);
    await expect
      .poll(() => page.locator('[data-test="invoice-number"]').innerText(), { timeout: 10_000 })
      .toBe(`N° : FAC-${new Date().getFullYear()}-${String(proformaId).padStart(5, '0')}`);
    expect(await serviceStock(service.baseUrl, api)).toBe(before - 2);

    // It has left the quotes.
    await go(page, '/ventes/proformas');
    await page.locator('[data-test="proforma-empty"]').waitFor({ timeout: 10_000 });
    // The delivery notes come from the sales history, a service of its own: checked here
    // once the service answers it (the list's own rules are covered by its unit tests).
    const history = await fetch(`${service.baseUrl}/api/historique`, {
      headers: authorisedHeaders(api),
    });
    if (history.status === 404) return;
    await go(page, '/ventes/bordereaux');
    const note = `BL-${new Date().getFullYear()}-${String(proformaId).padStart(5, '0')}`;
    const bl = page.locator('[data-test="bordereau-row"]', { hasText: note });
    await bl.waitFor({ timeout: 10_000 });
    expect(await bl.locator('[data-test="bordereau-settlement"]').innerText()).toBe('Réglé');
  });

  it('lists the debtor in the aged balance and prepares the reminder', async () => {
    await go(page, '/credits/debtors');
    const row = page.locator('[data-test="debtor-row"]', { hasText: 'Moussa Diarra' });
    await row.waitFor({ timeout: 10_000 });
    // 10 000 sold on credit, 3 000 advance, 3 000 in installments: 4 000 still owed.
    expect(await text(page, '[data-test="total-receivables"]')).toBe('4 000 FCFA');
    expect((await row.innerText()).replace(/\s+/g, ' ')).toContain('4 000 FCFA');
    await mkdir(resultsDir, { recursive: true });
    await page.screenshot({ path: join(resultsDir, 'debtor-list.png') });

    // The conversation would open outside the program: the page keeps the address instead,
    // and nothing leaves the machine.
    await page.evaluate(() => {
      const w = window as unknown as { opened: string[] };
      w.opened = [];
      window.open = (url?: string | URL) => {
        w.opened.push(String(url));
        return null;
      };
    });
    await row.getByRole('button', { name: 'Relancer' }).click();
    const letter = await page.inputValue('#reminder-text');
    expect(letter).toContain('Moussa Diarra');
    // The service writes its own letter, grouping with a narrow no-break space.
    expect(letter).toMatch(/\*4\s000 FCFA\*/);
    await page.getByRole('button', { name: 'Ouvrir WhatsApp & Envoyer' }).click();
    const opened = await page.evaluate(() => (window as unknown as { opened: string[] }).opened);
    expect(opened).toHaveLength(1);
    const link = new URL(opened[0]);
    expect(`${link.origin}${link.pathname}`).toBe('https://wa.me/22370112233');
    expect(link.searchParams.get('text')).toBe(letter);
    expect(await page.locator('#reminder-text').count()).toBe(0);
  });
});
