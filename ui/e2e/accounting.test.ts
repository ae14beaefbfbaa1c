import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';

import { signIn, waitForRoute, waitForToast } from './app-page';
import {
  authorisedHeaders,
  createProduct,
  openApiSession,
  recordSale,
  type ApiSession,
} from './api-session';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';

const run = promisify(execFile);
const owner = {
  name: 'Fatoumata Keïta',
  email: 'fatoumata@example.ml',
  password: 'Sikasso-2026!',
  nom: 'Bazar de Sikasso',
  natureSlug: 'default',
};

async function go(page: Page, path: string): Promise<void> {
  await page.evaluate((p) => (location.hash = `#${p}`), path);
  await waitForRoute(page, path);
}

/** Text of the first match, spaces folded. */
async function text(page: Page, selector: string): Promise<string> {
  const el = page.locator(selector).first();
  if ((await el.count()) === 0) return '';
  return ((await el.textContent()) ?? '').replace(/\s+/g, ' ').trim();
}

const two = (n: number) => String(n).padStart(2, '0');

/** The first and last day of the current month, as the date pickers send them. */
function thisMonth(): { from: string; to: string } {
  const now = new Date();
  const last = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate();
  const prefix = `${now.getFullYear()}-${two(now.getMonth() + 1)}`;
  return { from: `${prefix}-01`, to: `${prefix}-${two(last)}` };
}

/** A chart account's id, by number, as the service lists it. */
async function accountId(baseUrl: string, api: ApiSession, numero: string): Promise<number> {
  const answer = await fetch(`${baseUrl}/api/comptabilite/comptes?search=${numero}`, {
    headers: authorisedHeaders(api),
  });
  const list = (await answer.json()) as { id: number; numero: string }[];
  const account = list.find((a) => a.numero === numero);
  if (!account) throw new Error(`account ${numero} not in the chart: ${JSON.stringify(list)}`);
  return account.id;
}

describe('the books after a sale, end to end', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;
  let api: ApiSession;
  let caisse = 0;
  let capital = 0;
  let downloads = '';

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    api = await openApiSession(service.baseUrl, owner);
    const product = await createProduct(service.baseUrl, api, {
      nom: 'Pagne wax 6 yards',
      reference: 'WAX-6',
      quantite: 10,
      prix_achat: 8000,
      prix_vente: 12500,
      prix_detail: 12500,
    });
    // Two pagnes paid in cash: 25 000 F into the till.
    await recordSale(service.baseUrl, api, product, { prix: 12500, quantite: 2, remise: 0 });
    caisse = await accountId(service.baseUrl, api, '571');
    capital = await accountId(service.baseUrl, api, '101');
    downloads = await mkdtemp(join(tmpdir(), 'tobaro-books-'));
    ({ browser, page } = await openInterface(service.baseUrl));
  });

  afterAll(async () => {
    await closeInterface(browser, service);
    if (downloads) await rm(downloads, { recursive: true, force: true });
  });

  it("balances the month's trial balance after the sale", async () => {
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    await go(page, '/comptabilite/balance');
    const month = thisMonth();
    await page.fill('[data-test="date-debut"]', month.from);
    await page.fill('[data-test="date-fin"]', month.to);
    await page.locator('[data-test="date-fin"]').dispatchEvent('change');
    await expect
      .poll(() => text(page, '[data-test="trial-verdict"]'), { timeout: 10_000 })
      .toBe('Balance Équilibrée (Débit = Crédit)');
    const rows = await page.locator('[data-test="trial-row"]').allTextContents();
    const cash = rows.map((r) => r.replace(/\s+/g, ' ')).find((r) => r.includes('571'));
    expect(cash).toContain('25 000');
    // Cumulated debits equal cumulated credits, and so do the closing balances.
    const totals = await page.locator('[data-test="trial-totals"] td').allTextContents();
    const [, debit, credit, debtor, creditor] = totals.map((t) => t.trim());
    expect(debit).toBe(credit);
    expect(debtor).toBe(creditor);
  });

  it('shows the sale in the general ledger of 571', async () => {
    await go(page, '/comptabilite/grand-livre');
    await page.locator(`[data-test="ledger-account"] option[value="${caisse}"]`).waitFor({
      state: 'attached',
      timeout: 10_000,
    });
    await page.selectOption('[data-test="ledger-account"]', String(caisse));
    await expect
      .poll(() => page.locator('[data-test="ledger-card"]').count(), { timeout: 10_000 })
      .toBe(1);
    expect(await text(page, '[data-test="ledger-card"] header')).toContain('571');
    await expect
      .poll(() => text(page, '[data-test="ledger-balance"]'))
      .toBe('Solde : Débiteur 25 000 FCFA');
    expect(await text(page, '[data-test="ledger-line"]')).toContain('25 000');
  });

  it('posts a balanced manual entry once and keeps an unbalanced one from being sent', async () => {
    await go(page, '/comptabilite/journal');
    await page.getByRole('button', { name: 'Nouvelle Écriture' }).click();
    await page.fill('[data-test="entry-label"]', 'Apport personnel');
    const lines = page.locator('[data-test="entry-line"]');
    await lines.nth(0).locator('select').selectOption(String(caisse));
    await lines.nth(0).locator('input').nth(0).fill('50000');
    await lines.nth(1).locator('select').selectOption(String(capital));
    await lines.nth(1).locator('input').nth(1).fill('49000');
    await expect.poll(() => text(page, '[data-test="entry-status"]')).toBe('Écart : 1 000 FCFA');
    expect(await page.locator('[data-test="entry-validate"]').isDisabled()).toBe(true);

    await lines.nth(1).locator('input').nth(1).fill('50000');
    await expect.poll(() => text(page, '[data-test="entry-status"]')).toBe('Écriture Équilibrée ✓');
    const posted = page.waitForRequest(
      (r) => r.method() === 'POST' && r.url().endsWith('/api/comptabilite/ecritures'),
    );
    await page.locator('[data-test="entry-validate"]').click();
    const body = JSON.parse((await posted).postData() ?? '{}');
    expect(body).toMatchObject({
      journal_code: 'OD',
      libelle: 'Apport personnel',
      lignes: [
        { compte_id: caisse, debit: 50000, credit: 0 },
        { compte_id: capital, debit: 0, credit: 50000 },
      ],
    });
    expect(typeof body.idempotency_key).toBe('string');
    await waitForToast(page, 'Écriture comptable enregistrée avec succès.');
    await expect
      .poll(() => text(page, '[data-test="entry-card"]'), { timeout: 10_000 })
      .toContain('Apport personnel');

    // The same key again is the same entry, not a second one.
    const replay = await fetch(`${service.baseUrl}/api/comptabilite/ecritures`, {
      method: 'POST',
      headers: { ...authorisedHeaders(api), 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    expect(replay.status).toBeLessThan(300);
    const listed = await fetch(
      `${service.baseUrl}/api/comptabilite/ecritures?search=${encodeURIComponent('Apport personnel')}`,
      { headers: authorisedHeaders(api) },
    );
    const answer = (await listed.json()) as unknown[] | { data: unknown[] };
    expect((Array.isArray(answer) ? answer : answer.data).length).toBe(1);

    // The service refuses what the screen would not send.
    const unbalanced = await fetch(`${service.baseUrl}/api/comptabilite/ecritures`, {
      method: 'POST',
      headers: { ...authorisedHeaders(api), 'Content-Type': 'application/json' },
      body: JSON.stringify({
        ...body,
        idempotency_key: 'e2e-unbalanced',
        lignes: [
          { compte_id: caisse, debit: 50000, credit: 0, libelle: 'x' },
          { compte_id: capital, debit: 0, credit: 49000, libelle: 'x' },
        ],
      }),
    });
    expect(unbalanced.status).toBe(422);
    expect(((await unbalanced.json()) as { message: string }).message).toBe(
      "L'écriture n'est pas équilibrée.",
    );
  });

  it('shows the manual entry in the trial balance, still balanced', async () => {
    await go(page, '/comptabilite/balance');
    const cashRow = async () =>
      (await page.locator('[data-test="trial-row"]').allTextContents())
        .map((r) => r.replace(/\s+/g, ' '))
        .find((r) => r.includes('571')) ?? '';
    await expect.poll(cashRow, { timeout: 10_000 }).toContain('75 000');
    expect(await text(page, '[data-test="trial-verdict"]')).toBe(
      'Balance Équilibrée (Débit = Crédit)',
    );
  });

  it("exports the trial balance as a PDF and the period's entries as the accountants' file", async () => {
    await go(page, '/comptabilite/balance');
    await page.locator('[data-test="trial-verdict"]').waitFor({ timeout: 10_000 });
    const year = new Date().getFullYear();
    const [pdf] = await Promise.all([
      page.waitForEvent('download', { timeout: 15_000 }),
      page.getByRole('button', { name: 'Export PDF' }).click(),
    ]);
    expect(pdf.suggestedFilename()).toBe(`balance-${year}.pdf`);
    const pdfFile = join(downloads, 'balance.pdf');
    await pdf.saveAs(pdfFile);
    expect((await readFile(pdfFile)).subarray(0, 5).toString()).toBe('%PDF-');
    const { stdout } = await run('pdftotext', ['-layout', pdfFile, '-']);
    expect(stdout).toContain('75 000');

    await go(page, '/comptabilite/journal');
    const [csv] = await Promise.all([
      page.waitForEvent('download', { timeout: 15_000 }),
      page.getByRole('button', { name: 'Export FEC' }).click(),
    ]);
    expect(csv.suggestedFilename()).toBe('FEC_origine_ce-jour.csv');
    const csvFile = join(downloads, 'fec.csv');
    await csv.saveAs(csvFile);
    const lines = (await readFile(csvFile, 'utf8')).split(/\r?\n/).filter((l) => l !== '');
    expect(lines[0]).toContain('JournalCode');
    expect(lines.some((l) => l.includes('Apport personnel'))).toBe(true);
  });

  it('shows the sale in the turnover of the year and of its quarter, and in the invoice register', async () => {
    await go(page, '/comptabilite/compta-ca');
    await expect
      .poll(() => text(page, '[data-test="ca-total"]'), { timeout: 10_000 })
      .toBe('25 000 FCFA');
    const month = new Date().getMonth() + 1;
    const quarter = Math.ceil(month / 3);
    await page.getByRole('button', { name: 'Trimestres' }).click();
    const asked = page.waitForRequest((r) => r.url().includes('/api/chiffre?'));
    await page.locator(`[data-quarter="${quarter}"]`).click();
    const url = new URL((await asked).url());
    expect(url.searchParams.get('date_debut')).toBe(
      `${new Date().getFullYear()}-${two(3 * (quarter - 1) + 1)}-01`,
    );
    expect(await text(page, `[data-quarter="${quarter}"]`)).toMatch(new RegExp(`^T${quarter} `));
    await expect
      .poll(() => text(page, '[data-test="ca-row"]'), { timeout: 10_000 })
      .toContain('25 000 FCFA');

    await go(page, '/comptabilite/compta-facture');
    await expect
      .poll(() => text(page, '[data-test="invoice-row"]'), { timeout: 10_000 })
      .toContain('25 000F');
    expect(await text(page, '[data-test="invoice-count"]')).toBe('1 Documents');
  });
});
