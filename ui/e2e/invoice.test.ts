import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';

import { signIn, waitForRoute, waitForToast } from './app-page';
import { createProduct, openApiSession, recordSale, type ApiSession } from './api-session';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';

const run = promisify(execFile);
const owner = {
  name: 'Fanta Koné',
  email: 'fanta@example.ci',
  password: 'Attieke-2025!',
  nom: 'Boutique Plateau',
  natureSlug: 'default',
};

async function go(page: Page, path: string): Promise<void> {
  await page.evaluate((p) => (location.hash = `#${p}`), path);
  await waitForRoute(page, path);
}

/** Label and amount of each totals row, spaces normalised. */
async function totals(page: Page): Promise<string[]> {
  return page
    .locator('[data-test="a4-totals"] .pair')
    .evaluateAll((rows) =>
      rows.map((r) =>
        [...r.children].map((c) => (c.textContent ?? '').replace(/\s+/g, ' ').trim()).join(' | '),
      ),
    );
}

/** Grouping as the interface prints it (a plain space). */
const amount = (n: number) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
const invoiceNumber = (id: number) =>
  `FAC-${new Date().getFullYear()}-${String(id).padStart(5, '0')}`;

describe('the invoice of a recorded sale, end to end', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;
  let session: ApiSession;
  let product: number;
  let downloads: string;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    session = await openApiSession(service.baseUrl, owner);
    product = await createProduct(service.baseUrl, session, {
      nom: 'Sac de riz 25 kg',
      quantite: 20,
      prix_vente: 12500,
      prix_achat: 12500 - 400,
    });
    downloads = await mkdtemp(join(tmpdir(), 'tobaro-invoice-'));
    ({ browser, page } = await openInterface(service.baseUrl));
  });

  afterAll(async () => {
    await closeInterface(browser, service);
    if (downloads) await rm(downloads, { recursive: true, force: true });
  });

  it('shows a discounted cash sale as a settled A4 invoice, then as a receipt', async () => {
    // Gross 3 × 12 500 = 37 500, discount 1 500, net 36 000.
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    const id = await recordSale(service.baseUrl, session, product, {
      prix: 12500,
      quantite: 3,
      remise: 1500,
    });
    await go(page, `/clients/facture/${id}`);
    const sheet = page.locator('[data-test="a4-preview"]');
    await sheet.waitFor({ timeout: 10_000 });
    expect(await page.locator('[data-test="invoice-number"]').innerText()).toBe(
      `N° : ${invoiceNumber(id)}`,
    );
    expect(await page.locator('[data-test="invoice-state"]').textContent()).toBe(' PAYÉ / SOLDÉ ');
    expect(await page.locator('[data-test="invoice-line"]').innerText()).toContain(
      'Sac de riz 25 kg',
    );
    expect(await totals(page)).toEqual([
      `Sous-Total Brut : | ${amount(37500)} FCFA`,
      `Remise Commerciale (-) : | - ${amount(1500)} FCFA`,
      `Montant Net Vente : | ${amount(36000)} FCFA`,
      `Net Encaissé (Comptant) | ${amount(36000)} FCFA`,
    ]);
    expect(await sheet.innerText()).toContain('Monnaie rendue :');

    await page.getByRole('button', { name: 'Ticket Caisse (80mm)' }).click();
    const ticket = page.locator('[data-test="ticket-preview"]');
    await ticket.waitFor();
    expect(await page.locator('[data-test="ticket-number"]').innerText()).toBe(invoiceNumber(id));
    expect(await ticket.innerText()).toMatch(/TOTAL NET :\s*36 000 FCFA/);
    expect(await page.getByRole('button', { name: 'Imprimer Ticket (80mm)' }).count()).toBe(1);
    expect(await page.getByRole('button', { name: 'PDF Officiel' }).count()).toBe(0);
    // Only a print of the page shows the receipt layout.
    expect(await page.locator('[data-test="ticket-printable"]').isVisible()).toBe(false);
    await page.emulateMedia({ media: 'print' });
    expect(await page.locator('[data-test="ticket-printable"]').isVisible()).toBe(true);
    expect(await ticket.isVisible()).toBe(false);
    await page.emulateMedia({ media: 'screen' });
  });

  it('downloads the official PDF, which carries the invoice number', async () => {
    await page.getByRole('button', { name: 'Facture A4 Standard' }).click();
    const id = Number(/\/(\d+)$/.exec(page.url())![1]);
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 15_000 }),
      page.getByRole('button', { name: 'PDF Officiel' }).click(),
    ]);
    expect(download.suggestedFilename()).toBe(`Facture_${invoiceNumber(id)}.pdf`);
    const file = join(downloads, 'facture.pdf');
    await download.saveAs(file);
    expect((await readFile(file)).subarray(0, 5).toString()).toBe('%PDF-');
    const { stdout } = await run('pdftotext', ['-layout', file, '-']);
    expect(stdout).toContain(invoiceNumber(id));
    await waitForToast(page, 'PDF téléchargé avec succès');

    // A4 printing opens the same PDF in a window of its own.
    const [popup] = await Promise.all([
      browser.context.waitForEvent('page', { timeout: 15_000 }),
      page.getByRole('button', { name: 'Imprimer Facture' }).click(),
    ]);
    await waitForToast(page, 'Document prêt à imprimer');
    expect(popup.url()).toMatch(/^blob:/);
    await popup.close();
  });

  it('shows a credit sale as owed, with what is left to pay', async () => {
    // Net 25 000, advance 10 000: 15 000 owed.
    const id = await recordSale(service.baseUrl, session, product, {
      prix: 12500,
      quantite: 2,
      remise: 0,
      credit: { avance: 10000 },
    });
    await go(page, `/produits/facture/${id}`);
    await expect
      .poll(() => page.locator('[data-test="invoice-number"]').innerText(), { timeout: 10_000 })
      .toBe(`N° : ${invoiceNumber(id)}`);
    expect(await page.locator('[data-test="invoice-state"]').textContent()).toBe(
      ' EN CRÉDIT (SOLDE DÛ) ',
    );
    expect(await totals(page)).toEqual([
      `Sous-Total Brut : | ${amount(25000)} FCFA`,
      `Montant Net Vente : | ${amount(25000)} FCFA`,
      `Avance Initiale Payée (-) : | - ${amount(10000)} FCFA`,
      `Total Réglé : | ${amount(10000)} FCFA`,
      `Reste à Payer (Solde Dû) | ${amount(15000)} FCFA`,
    ]);
    expect(await page.locator('[data-test="a4-preview"]').innerText()).toContain('Moussa Diarra');
  });

  it('prints no cash received on a credit sale whose cash amount was typed before choosing credit', async () => {
    // The till sent the whole 12 500 typed under "Espèces", then the sale went on credit without advance.
    const id = await recordSale(service.baseUrl, session, product, {
      prix: 12500,
      quantite: 1,
      remise: 0,
      credit: { avance: 0 },
      recu: 12500,
    });
    // The same address as the invoice before it: the view follows its parameter.
    await go(page, `/produits/facture/${id}`);
    await expect
      .poll(() => page.locator('[data-test="invoice-number"]').innerText(), { timeout: 10_000 })
      .toBe(`N° : ${invoiceNumber(id)}`);
    const sheet = await page.locator('[data-test="a4-preview"]').innerText();
    expect(sheet).toContain('Crédit (À terme)');
    expect(sheet).not.toContain('Montant reçu');
    expect(sheet).not.toContain('Monnaie rendue');

    // The service's PDF agrees.
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 15_000 }),
      page.getByRole('button', { name: 'PDF Officiel' }).click(),
    ]);
    const file = join(downloads, 'credit.pdf');
    await download.saveAs(file);
    const { stdout } = await run('pdftotext', ['-layout', file, '-']);
    expect(stdout).toContain(invoiceNumber(id));
    expect(stdout).not.toContain('Montant reçu');
  });

  it('says so when the sale has no invoice', async () => {
    await go(page, '/clients/facture/999999');
    await page.locator('[data-test="invoice-empty"]').waitFor({ timeout: 10_000 });
    expect(await page.locator('[data-test="invoice-empty"]').innerText()).toBe(
      'Aucune donnée de facture trouvée pour cette vente.',
    );
  });
});
