import { mkdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';

import { signIn, stored, waitForRoute, waitForToast } from './app-page';
import { createProduct, openApiSession } from './api-session';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';

const owner = {
  name: 'Moussa Diallo',
  email: 'moussa@example.ml',
  password: 'Baobab-2025!',
  nom: 'Boutique Centrale',
  natureSlug: 'default',
};
const cashier = { name: 'Fatou Sow', email: 'fatou@example.ml', password: 'Caisse-2025' };
const savon = {
  nom: 'Savon Karité',
  reference: 'SAV-01',
  quantite: 10,
  prix_achat: 250,
  prix_vente: 500,
  prix_detail: 500,
};

const resultsDir = fileURLToPath(new URL('../test-results', import.meta.url));

/** The staff row of one account. */
function staffRow(page: Page, email: string) {
  return page.locator(`[data-test="staff-row"][data-email="${email}"]`);
}

/** The service's answer to the next request of this method whose address ends so. */
function answerTo(page: Page, method: string, ending: string) {
  return page.waitForResponse((r) => r.request().method() === method && r.url().endsWith(ending));
}

async function openStaffList(page: Page): Promise<void> {
  await page.evaluate(() => (location.hash = '#/users/list'));
  await waitForRoute(page, '/users/list');
  await page.getByRole('heading', { name: 'Gestion du Personnel' }).waitFor({ timeout: 10_000 });
}

describe('staff accounts and the backup, end to end', () => {
  let service: FreshService;
  let ownerBrowser: Browser | undefined;
  let cashierBrowser: Browser | undefined;
  let ownerPage: Page;
  let cashierPage: Page;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    const api = await openApiSession(service.baseUrl, owner);
    await createProduct(service.baseUrl, api, savon);
    ({ browser: ownerBrowser, page: ownerPage } = await openInterface(service.baseUrl));
    // The cashier works at another till: a browser of their own, with its own storage.
    ({ browser: cashierBrowser, page: cashierPage } = await openInterface(service.baseUrl));
  });

  afterAll(async () => {
    try {
      await cashierBrowser?.close();
    } finally {
      await closeInterface(ownerBrowser, service);
    }
  });

  it('lets the owner create a cashier from the staff screen', async () => {
    await signIn(ownerPage, owner.email, owner.password);
    // One shop: the selection picks it at once.
    await waitForRoute(ownerPage, '/accueil', 15_000);
    await openStaffList(ownerPage);
    await ownerPage.getByText('Aucun utilisateur enregistré pour le moment.').waitFor();

    await ownerPage.getByRole('link', { name: 'Nouveau Personnel', exact: true }).click();
    await waitForRoute(ownerPage, '/users/new');
    await ownerPage.fill('#user-name', cashier.name);
    await ownerPage.fill('#user-email', cashier.email);
    await ownerPage.selectOption('#user-role', { label: 'Vendeur' });
    await expect.poll(() => ownerPage.locator('#user-boutique option').count()).toBe(2);
    await ownerPage.selectOption('#user-boutique', { label: owner.nom });
    await ownerPage.fill('#user-password', cashier.password);
    await mkdir(resultsDir, { recursive: true });
    await ownerPage.screenshot({ path: join(resultsDir, 'staff-account-form.png') });
    const [created] = await Promise.all([
      answerTo(ownerPage, 'POST', '/api/register'),
      ownerPage.getByRole('button', { name: 'Créer le compte utilisateur' }).click(),
    ]);
    expect(created.status()).toBe(201);
    await waitForToast(ownerPage, 'Utilisateur créé avec succès');
    await waitForRoute(ownerPage, '/users/list');

    const row = staffRow(ownerPage, cashier.email);
    await row.waitFor({ timeout: 10_000 });
    expect(await row.locator('td').nth(1).innerText()).toBe('vendeur');
    expect(await row.locator('[data-test="permission-labels"]').innerText()).toBe('Standard');
    expect(await row.locator('[data-test="status"]').innerText()).toBe('Actif');
    // The owner never lists themselves.
    expect(await staffRow(ownerPage, owner.email).count()).toBe(0);
  });

  it('lets the cashier sign in at their till and sell', async () => {
    await signIn(cashierPage, cashier.email, cashier.password);
    await expect.poll(() => stored(cashierPage, 'user_role'), { timeout: 15_000 }).toBe('vendeur');
    await cashierPage.evaluate(() => (location.hash = '#/vente/create'));
    await waitForRoute(cashierPage, '/vente/create');
    const product = cashierPage.locator('[data-test="pos-row"]', { hasText: savon.nom });
    await product.waitFor({ timeout: 10_000 });
    await product.click();
    await waitForToast(cashierPage, `${savon.nom} ajouté au panier`);
    await cashierPage.keyboard.press('F4');
    await cashierPage.locator('[data-test="validate"]').waitFor();
    const [sold] = await Promise.all([
      answerTo(cashierPage, 'POST', '/api/ventes'),
      cashierPage.keyboard.press('F4'),
    ]);
    expect(sold.status()).toBe(201);
    await cashierPage.getByRole('dialog', { name: 'Vente Réussie' }).waitFor();
  });

  it("blocks the cashier from the staff screen, and the cashier's next action ends on the login screen", async () => {
    await openStaffList(ownerPage);
    const row = staffRow(ownerPage, cashier.email);
    const [toggled] = await Promise.all([
      answerTo(ownerPage, 'POST', '/toggle-status'),
      row.getByRole('button', { name: 'Bloquer' }).click(),
    ]);
    expect(toggled.status()).toBe(200);
    await expect
      .poll(() => row.locator('[data-test="status"]').innerText(), { timeout: 10_000 })
      .toBe('Désactivé');
    expect(await row.getByRole('button', { name: 'Activer' }).count()).toBe(1);
    await ownerPage.screenshot({ path: join(resultsDir, 'staff-list.png') });

    // The cashier knows nothing yet; their next step asks the service and is turned away.
    await cashierPage.keyboard.press('Escape');
    await cashierPage.evaluate(() => (location.hash = '#/ventes/historique'));
    await waitForRoute(cashierPage, '/login', 15_000);
    expect(await stored(cashierPage, 'access_token')).toBeNull();
  });

  it('downloads the SQL dump named after the UTC date from the backup dialog', async () => {
    await ownerPage
      .locator('app-side-menu button.nav-item', { hasText: 'Sauvegarde Base SQL' })
      .click();
    const dialog = ownerPage.getByRole('dialog', { name: 'Sauvegarde Base de Données' });
    await dialog.waitFor();
    await dialog.locator('[data-test="backup-figures"]').waitFor({ timeout: 10_000 });
    expect(await dialog.innerText()).toMatch(/Nombre de tables\s*\d+ tables/);

    await ownerPage.screenshot({ path: join(resultsDir, 'backup-dialog.png') });
    const day = new Date().toISOString().slice(0, 10);
    const downloaded = ownerPage.waitForEvent('download');
    await dialog.getByRole('button', { name: 'Télécharger le Dump SQL' }).click();
    const download = await downloaded;
    // A run that straddles midnight UTC may see either date.
    expect([
      `backup_tobaro_${day}.sql`,
      `backup_tobaro_${new Date().toISOString().slice(0, 10)}.sql`,
    ]).toContain(download.suggestedFilename());
    const dump = await readFile((await download.path()) as string, 'utf8');
    expect(dump).toMatch(/CREATE TABLE/i);
    expect(dump).toContain(savon.nom);
    await waitForToast(ownerPage, 'Sauvegarde de la base de données téléchargée avec succès !');
  });
});
