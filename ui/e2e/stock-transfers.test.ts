import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';

import { signIn, waitForRoute, waitForToast } from './app-page';
import { authorisedHeaders, openApiSession, type ApiSession } from './api-session';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';
import { createShop } from './tobaro-cli';

const owner = {
  name: 'Moussa Coulibaly',
  email: 'moussa@example.ml',
  password: 'Baobab-2025!',
  nom: 'Quincaillerie Centrale',
  natureSlug: 'default',
};
const annexe = 'Annexe du Marché';

// Fifty products as a shop fills the template: accents, a separator and a
// quote inside quoted names, grouped figures.
const HEADER = 'nom;reference;prix_achat;prix_vente;prix_master;quantite;description';
const IMPORT_FILE =
  '\uFEFF' +
  [
    HEADER,
    ...Array.from(
      { length: 50 },
      (_, i) =>
        `"Clé à molette n° ${i + 1}; ""pro""";REF-CLE-${String(i + 1).padStart(3, '0')};1 500;2 500;2200;${i + 10};Acier forgé`,
    ),
  ].join('\r\n');

// Reads the exported file with Python's csv module, as a spreadsheet user's
// script would: prints the header, the row count and one named row as JSON.
const READ_BACK = `
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f, delimiter=';'))
body = rows[1:]
named = [r for r in body if r[1] == 'Clé à molette n° 7; "pro"']
print(json.dumps({'header': rows[0], 'count': len(body), 'row': named[0] if named else None}))
`;

const run = promisify(execFile);

async function go(page: Page, path: string): Promise<void> {
  await page.evaluate((p) => (location.hash = `#${p}`), path);
  await waitForRoute(page, path);
}

async function stockOf(baseUrl: string, session: ApiSession, nom: string): Promise<number | null> {
  const answer = await fetch(`${baseUrl}/api/produits`, { headers: authorisedHeaders(session) });
  const list = (await answer.json()) as { nom: string; stock: { quantite: number } }[];
  return list.find((p) => p.nom === nom)?.stock.quantite ?? null;
}

describe('catalogue import, export and transfers, end to end', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;
  let centre: ApiSession;
  let work: string;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    ({ browser, page } = await openInterface(service.baseUrl));
    work = await mkdtemp(join(tmpdir(), 'tobaro-csv-'));
  });

  afterAll(async () => {
    await rm(work, { recursive: true, force: true });
    await closeInterface(browser, service);
  });

  it('imports a file of 50 products through the dialog and shows them in the catalogue', async () => {
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    // The second shop comes after the sign-in, so that the first stays the current one.
    await createShop(service.binary, service.database, {
      ownerEmail: owner.email,
      nom: annexe,
      nature: 'default',
    });
    centre = await openApiSession(service.baseUrl, owner);

    await go(page, '/produits/list');
    await page.locator('[data-test="import-open"]').click();
    const dialog = page.locator('[data-test="import-dialog"]');
    await dialog.locator('#import-category option', { hasText: 'Général' }).waitFor({
      state: 'attached',
    });
    await page.selectOption('#import-category', { label: 'Général' });
    await page.setInputFiles('#import-file', {
      name: 'produits.csv',
      mimeType: 'text/csv',
      buffer: Buffer.from(IMPORT_FILE, 'utf8'),
    });
    await expect
      .poll(() => dialog.locator('[data-test="import-check"]').innerText())
      .toContain('Structure CSV conforme • 50 article(s) détecté(s)');
    await dialog.getByRole('button', { name: "Lancer l'importation" }).click();
    await waitForToast(
      page,
      'Importation terminée : 50 produit(s) créé(s), 0 mis à jour, 0 inchangé(s).',
      20_000,
    );
    await dialog.waitFor({ state: 'detached' });

    await page.locator('[data-test="catalogue-search"]').fill('ref-cle-007');
    const row = page.locator('[data-test="product-row"]');
    await expect.poll(() => row.count()).toBe(1);
    expect(await row.innerText()).toContain('Clé à molette n° 7; "pro"');
    expect(await row.locator('[data-test="stock-cell"]').innerText()).toMatch(/^16 /);
  });

  it('exports the catalogue to a file Python reads back, which imports again without change', async () => {
    await page.locator('[data-test="catalogue-search"]').fill('');
    await page.locator('[data-test="export-menu"]').click();
    const downloading = page.waitForEvent('download');
    await page.getByRole('menuitem', { name: /Catalogue complet/ }).click();
    const download = await downloading;
    expect(download.suggestedFilename()).toMatch(
      /^inventaire_stock_catalogue_complet_\d{4}-\d{2}-\d{2}\.csv$/,
    );
    await waitForToast(page, '50 produit(s) exporté(s) avec succès !');
    const path = join(work, 'export.csv');
    await download.saveAs(path);

    const script = join(work, 'read_back.py');
    await writeFile(script, READ_BACK);
    const { stdout } = await run('python3', [script, path]);
    const read = JSON.parse(stdout) as { header: string[]; count: number; row: string[] | null };
    expect(read.header).toEqual([
      'Référence',
      'Désignation',
      'Catégorie',
      'Stock Actuel (Unités)',
      'Prix Achat (FCFA)',
      'Prix Vente (FCFA)',
      'Valeur Stock Achat (FCFA)',
      'Valeur Stock Vente (FCFA)',
      'Marge Potentielle (FCFA)',
      'Statut Stock',
    ]);
    expect(read.count).toBe(50);
    expect(read.row).toEqual([
      'REF-CLE-007',
      'Clé à molette n° 7; "pro"',
      'Général',
      '16',
      '1500',
      '2500',
      '24000',
      '40000',
      '16000',
      'En stock',
    ]);

    // Sent back as it came out: every product recognised, nothing written.
    const categories = (await (
      await fetch(`${service.baseUrl}/api/categories`, { headers: authorisedHeaders(centre) })
    ).json()) as { id: number; nom: string }[];
    const form = new FormData();
    form.append('file', new Blob([await readFile(path)], { type: 'text/csv' }), 'export.csv');
    form.append('categorie_id', String(categories.find((c) => c.nom === 'Général')?.id));
    const again = await fetch(`${service.baseUrl}/api/produits/import-csv`, {
      method: 'POST',
      headers: authorisedHeaders(centre),
      body: form,
    });
    expect(again.status).toBe(200);
    expect(((await again.json()) as { message: string }).message).toBe(
      'Importation terminée : 0 produit(s) créé(s), 0 mis à jour, 50 inchangé(s).',
    );
  });

  it('transfers 5 units to the second shop, and both stocks show it', async () => {
    await go(page, '/produits/transferts');
    await page.locator('[data-test="new-transfer"]').click();
    const dialog = page.locator('[data-test="transfer-dialog"]');
    await dialog.locator('#transfer-dest option', { hasText: annexe }).waitFor({
      state: 'attached',
    });
    await page.selectOption('#transfer-dest', { label: annexe });
    const productSelect = dialog.locator('[data-test="line-product-0"]');
    await productSelect
      .locator('option', { hasText: 'Clé à molette n° 7;' })
      .waitFor({ state: 'attached' });
    const option = await productSelect
      .locator('option', { hasText: 'Clé à molette n° 7;' })
      .getAttribute('value');
    await productSelect.selectOption(option!);
    await dialog.locator('[data-test="line-quantity-0"]').fill('5');
    expect(await dialog.locator('[data-test="transfer-recap"]').innerText()).toContain(
      'Volume total 5 unités',
    );
    await dialog.getByRole('button', { name: 'Valider le Transfert' }).click();
    await waitForToast(page, 'Transfert inter-boutiques validé avec succès !');
    await page.getByRole('heading', { name: "BORDEREAU D'EXPÉDITION" }).waitFor();
    expect(await page.locator('[data-test="transfer-document"]').first().innerText()).toContain(
      'Statut : Validé & Exécuté',
    );
    await page.getByRole('button', { name: 'Fermer' }).last().click();
    await expect.poll(() => page.locator('[data-test="transfer-row"]').count()).toBe(1);
    expect(await page.locator('[data-test="transfer-row"]').innerText()).toContain(
      `Vers : ${annexe}`,
    );

    const annexeSession = await openApiSession(service.baseUrl, { ...owner, nom: annexe });
    expect(await stockOf(service.baseUrl, centre, 'Clé à molette n° 7; "pro"')).toBe(11);
    expect(await stockOf(service.baseUrl, annexeSession, 'Clé à molette n° 7; "pro"')).toBe(5);
  });
});
