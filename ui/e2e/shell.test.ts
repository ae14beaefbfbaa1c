import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page, Request, Response } from 'playwright-core';

import {
  routePath,
  shownScreen,
  signIn,
  signOutFromShell,
  stored,
  toastTexts,
  waitForRoute,
  waitForToast,
} from './app-page';
import { shopIdByName } from './api-session';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';
import { createShop, createUser } from './tobaro-cli';

const resultsDir = fileURLToPath(new URL('../test-results', import.meta.url));

const owner = {
  name: 'Moussa Diallo',
  email: 'moussa@example.ml',
  password: 'Baobab-2025!',
  nom: 'Boutique Centrale',
  natureSlug: 'default',
};
const station = 'Station du Fleuve';
const password = 'Caisse-2025!';

/** The staff of the two shops: [role, e-mail, shop, permissions]. */
const staff = [
  ['admin1', 'awa@example.ml', 'station', []],
  ['gestionnaire', 'ibrahim@example.ml', 'centrale', ['can_reappro']],
  ['comptable', 'mariam@example.ml', 'station', []],
  ['vendeur', 'fatou@example.ml', 'centrale', []],
] as const;

const SALES_ALL =
  '[Ventes] Nouvelle vente, Factures Pro-forma, Bordereaux de livraison, Historique des ventes';
const BOOKS_ALL =
  '[Comptabilité] Journal général, Grand livre, Balance générale, Compte de résultat, Bilan comptable';

/** The side menu each role sees, on a shop of the default nature or a fuel station. */
const expectedMenus: [string, string, string, string[]][] = [
  [
    'admin',
    owner.email,
    'default',
    [
      '# Principal',
      'Tableau de bord',
      '# Stock & Boutique',
      '[Produits] Liste des produits, Nouveau produit, Réapprovisionnement, Transferts Inter-Boutiques, Catégories',
      SALES_ALL,
      'Clients',
      '# Administration',
      '[Utilisateurs] Liste des comptes, Nouveau personnel',
      'Mes boutiques',
      '# Finance & Compta',
      "[Rapport & Stats] Chiffre d'Affaires, Facturations, Gestion des dépenses, Gestion des crédits, Rapports journaliers, Mouvement global",
      BOOKS_ALL,
      '# Configuration',
      "Gestion de l'année",
      'Plan de comptes',
      'Paramètres',
      'Sauvegarde Base SQL',
    ],
  ],
  [
    'admin1',
    'awa@example.ml',
    'carburant',
    [
      '# Principal',
      'Tableau de bord',
      'Faire une vente',
      '# Stock & Boutique',
      '[Produits] Liste des produits, Gestion des pompes, Nouveau produit, Transferts Inter-Boutiques, Catégories',
      SALES_ALL,
      'Clients',
      '# Administration',
      '[Utilisateurs] Liste des comptes, Nouveau personnel',
      '# Finance & Compta',
      '[Rapport & Stats] Facturations, Gestion des dépenses, Gestion des crédits, Rapports journaliers, Mouvement global',
      BOOKS_ALL,
      '# Configuration',
      "Gestion de l'année",
      'Plan de comptes',
      'Paramètres',
      'Sauvegarde Base SQL',
    ],
  ],
  [
    'gestionnaire',
    'ibrahim@example.ml',
    'default',
    [
      '# Principal',
      'Tableau de bord',
      'Faire une vente',
      '# Stock & Boutique',
      '[Produits] Liste des produits, Nouveau produit, Réapprovisionnement, Transferts Inter-Boutiques, Catégories',
      '[Ventes] Factures Pro-forma, Bordereaux de livraison, Historique des ventes',
      'Clients',
      '# Administration',
      '[Utilisateurs] Liste des comptes, Nouveau personnel',
      '# Finance & Compta',
      '[Rapport & Stats] Facturations, Gestion des dépenses, Gestion des crédits, Rapports journaliers',
      BOOKS_ALL,
    ],
  ],
  [
    'comptable',
    'mariam@example.ml',
    'carburant',
    [
      '# Principal',
      'Tableau de bord',
      '[Ventes] ',
      '# Finance & Compta',
      // Created without a word on can_view_ca: the key follows the role, and an accountant sees the turnover.
      "[Rapport & Stats] Chiffre d'Affaires, Facturations, Mouvement global",
      BOOKS_ALL,
    ],
  ],
  [
    'vendeur',
    'fatou@example.ml',
    'default',
    [
      '# Principal',
      'Faire une vente',
      '# Stock & Boutique',
      '[Ventes] Nouvelle vente, Factures Pro-forma, Bordereaux de livraison',
      '# Finance & Compta',
      '[Rapport & Stats] Facturations',
      '[Comptabilité] ',
    ],
  ],
];

/**
 * The side menu as an outline: "# label", a link's label, or "[group] entries"
 * (each group is opened in turn to read its entries).
 */
async function sideMenuOutline(page: Page): Promise<string[]> {
  const entries = new Map<string, string>();
  const groups = page.locator('app-side-menu .group-button');
  for (let i = 0; i < (await groups.count()); i++) {
    const button = groups.nth(i);
    if ((await button.getAttribute('aria-expanded')) !== 'true') await button.click();
    await expect.poll(() => button.getAttribute('aria-expanded')).toBe('true');
    const label = ((await button.locator('.text').textContent()) ?? '').trim();
    const children = await button
      .locator('xpath=..')
      .locator('.group-entries .text')
      .allTextContents();
    entries.set(label, children.map((t) => t.trim()).join(', '));
  }
  const items = await page.locator('app-side-menu .side-nav').evaluate((nav) =>
    [...nav.children].map((el) => {
      const text = (el.querySelector('.text') ?? el).textContent?.trim() ?? '';
      if (el.classList.contains('section-label')) return { kind: 'label', text };
      if (el.classList.contains('group')) return { kind: 'group', text };
      return { kind: 'link', text };
    }),
  );
  return items.map((item) =>
    item.kind === 'label'
      ? `# ${item.text}`
      : item.kind === 'group'
        ? `[${item.text}] ${entries.get(item.text) ?? ''}`
        : item.text,
  );
}

/** Back on the login screen, whatever the previous test left (usable in hooks). */
async function signedOut(page: Page): Promise<void> {
  if ((await routePath(page)) !== '/login') {
    await page.evaluate(() => {
      localStorage.removeItem('access_token');
      location.hash = '#/login';
    });
  }
  await page.locator('#login-email').waitFor({ timeout: 10_000 });
}

async function waitForShell(page: Page): Promise<void> {
  await page.locator('app-side-menu .nav-item').first().waitFor({ timeout: 15_000 });
}

function root(page: Page): Promise<{ dark: boolean; light: boolean; theme: string | null }> {
  return page.evaluate(() => ({
    dark: document.documentElement.classList.contains('dark'),
    light: document.documentElement.classList.contains('light'),
    theme: document.documentElement.getAttribute('data-theme'),
  }));
}

describe('the shell', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;
  let centraleId: number;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    const stationId = await createShop(service.binary, service.database, {
      ownerEmail: owner.email,
      nom: station,
      nature: 'carburant',
    });
    centraleId = await shopIdByName(service.baseUrl, owner.email, owner.password, owner.nom);
    for (const [role, email, shop, permissions] of staff) {
      await createUser(service.binary, service.database, {
        name: `${role} e2e`,
        email,
        password,
        role,
        boutiqueId: shop === 'station' ? stationId : centraleId,
        permissions: [...permissions],
      });
    }
    ({ browser, page } = await openInterface(service.baseUrl, { colorScheme: 'light' }));
  });

  afterAll(() => closeInterface(browser, service));

  describe.each(expectedMenus)(
    'side menu of %s (%s) on a %s shop',
    (role, email, nature, expected) => {
      it('shows exactly the entries of its role, permissions and nature', async () => {
        await signedOut(page);
        const submitted = Date.now();
        await signIn(page, email, role === 'admin' ? owner.password : password);
        if (role === 'admin') {
          await waitForRoute(page, '/admin/select-boutique');
          await page.locator('.card', { hasText: owner.nom }).click();
        }
        await waitForShell(page);
        if (role === 'vendeur')
          console.info(
            `[mesure] shell affiché ${Date.now() - submitted} ms après « Se connecter »`,
          );
        expect(await sideMenuOutline(page)).toEqual(expected);

        const products = page.locator('app-side-menu a.nav-item', {
          hasText: 'Liste des produits',
        });
        if ((await products.count()) > 0) {
          expect(await products.getAttribute('href')).toBe(
            nature === 'carburant' ? '#/carburant/produits/list' : '#/produits/list',
          );
        }
        await signOutFromShell(page);
        await waitForRoute(page, '/login');
      });
    },
  );

  describe('for the owner', () => {
    beforeAll(async () => {
      await signedOut(page);
      await signIn(page, owner.email, owner.password);
      await page.locator('.card', { hasText: owner.nom }).click({ timeout: 15_000 });
      await waitForShell(page);
    });

    it('keeps the chosen display mode across a restart and follows the system in auto', async () => {
      expect(await root(page)).toEqual({ dark: false, light: true, theme: 'light' });
      await mkdir(resultsDir, { recursive: true });
      await page.screenshot({ path: join(resultsDir, 'shell-light.png') });
      await page.locator('[data-test="theme"]').click();
      await page.getByText("Mode d'affichage").waitFor();
      await page.getByRole('menuitemradio', { name: 'Mode Sombre' }).click();
      await expect.poll(() => root(page)).toEqual({ dark: true, light: false, theme: 'dark' });
      expect(await stored(page, 'tb_theme_mode')).toBe('dark');

      await page.reload({ waitUntil: 'load' });
      await waitForShell(page);
      expect(await root(page)).toEqual({ dark: true, light: false, theme: 'dark' });
      const background = await page
        .locator('.title-bar')
        .evaluate((el) => getComputedStyle(el).backgroundColor);
      expect(background).not.toBe('rgb(255, 255, 255)');
      await page.screenshot({ path: join(resultsDir, 'shell-dark.png') });

      await page.locator('[data-test="theme"]').click();
      await page.getByRole('menuitemradio', { name: 'Système (Auto)' }).click();
      await expect.poll(() => root(page)).toMatchObject({ dark: false });
      await page.emulateMedia({ colorScheme: 'dark' });
      await expect.poll(() => root(page)).toMatchObject({ dark: true });
      await page.emulateMedia({ colorScheme: 'light' });
      await expect.poll(() => root(page)).toMatchObject({ dark: false });
      expect(await stored(page, 'tb_theme_mode')).toBe('auto');
    });

    it('detaches the side menu into title-bar menus, keeps it so after a restart, and docks it again', async () => {
      await page.getByRole('button', { name: 'Détacher le menu latéral vers le haut' }).click();
      await expect.poll(() => page.locator('app-side-menu').count()).toBe(0);
      expect(await stored(page, 'tb_sidebar_hidden')).toBe('true');

      await page.reload({ waitUntil: 'load' });
      await page.locator('app-title-bar-menus').waitFor({ timeout: 15_000 });
      expect(await page.locator('app-side-menu').count()).toBe(0);
      expect(await page.locator('app-title-bar-menus .bar-button').allTextContents()).toEqual(
        expect.arrayContaining([
          expect.stringContaining('Bord'),
          expect.stringContaining('Admin'),
          expect.stringContaining('Finances'),
        ]),
      );

      await page.locator('[data-menu="products"]').click();
      const dropdown = page.locator('app-title-bar-menus .dropdown');
      await expect
        .poll(async () =>
          (await dropdown.locator('.dropdown-item').allTextContents()).map((t) => t.trim()),
        )
        .toEqual([
          'Liste des produits',
          'Nouveau produit',
          'Réapprovisionnement',
          'Transferts Inter-Boutiques',
          'Catégories',
        ]);
      await page.screenshot({ path: join(resultsDir, 'shell-detached.png') });
      // Another menu follows the pointer while one is open; a choice closes it.
      await page.locator('[data-menu="finances"]').hover();
      await expect
        .poll(() => dropdown.locator('.dropdown-item').first().textContent())
        .toBe('Clôture Caisse & Billetage');
      await page.locator('[data-menu="products"]').click();
      await dropdown.getByText('Catégories').click();
      await waitForRoute(page, '/produits/categories');
      expect(await shownScreen(page)).toBe('app-cat-create');
      await expect.poll(() => dropdown.count()).toBe(0);

      await page.locator('[data-test="redock"]').click();
      await waitForShell(page);
      expect(await stored(page, 'tb_sidebar_hidden')).toBe('false');
      // The products group opens by itself on a products address.
      await expect
        .poll(() => page.locator('[data-group="products"]').getAttribute('aria-expanded'))
        .toBe('true');
    });

    it('goes offline with a toast and a badge, and synchronises silently when the connection returns', async () => {
      const sent: { url: string; body: string | null }[] = [];
      const answered: number[] = [];
      const isCategoryCreation = (request: Request) =>
        request.method() === 'POST' && request.url().endsWith('/api/categories');
      const watch = (request: Request) => {
        if (isCategoryCreation(request))
          sent.push({ url: request.url(), body: request.postData() });
      };
      const watchAnswer = (response: Response) => {
        if (isCategoryCreation(response.request())) answered.push(response.status());
      };
      page.on('request', watch);
      page.on('response', watchAnswer);
      try {
        await browser.context.setOffline(true);
        await waitForToast(
          page,
          'Mode Hors-Ligne activé. La caisse reste opérationnelle et synchronisera dès le retour du réseau.',
        );
        await expect
          .poll(() => page.locator('[data-test="connection"]').textContent())
          .toContain('Mode Hors-ligne');

        // A category created offline, as the store queues it.
        const offlineId = await page.evaluate(async (shop) => {
          const db = await new Promise<IDBDatabase>((done, fail) => {
            const request = indexedDB.open('tobaro_pos_offline');
            request.onsuccess = () => done(request.result);
            request.onerror = () => fail(request.error);
          });
          const now = Date.now();
          const id = `off_cat_${now}_e2e`;
          const record = {
            id: -(now % 1e9),
            offline_id: id,
            is_offline: true,
            nom: 'Pagnes',
            description: '',
            boutique_id: shop,
          };
          const tx = db.transaction(['categories', 'categories_queue'], 'readwrite');
          tx.objectStore('categories').put(record);
          tx.objectStore('categories_queue').put({
            offline_id: id,
            temp_id: record.id,
            boutique_id: shop,
            payload: { nom: 'Pagnes', description: '', boutique_id: shop },
            categorie_obj: record,
            created_offline_at: new Date(now).toISOString(),
          });
          await new Promise((done) => (tx.oncomplete = done));
          db.close();
          return id;
        }, centraleId);

        await browser.context.setOffline(false);
        await waitForToast(page, 'Connexion Internet rétablie. Vos données se synchronisent.');
        await expect.poll(() => sent.length, { timeout: 10_000 }).toBe(1);
        expect(JSON.parse(sent[0].body ?? '{}')).toEqual({
          nom: 'Pagnes',
          description: '',
          boutique_id: centraleId,
          offline_id: offlineId,
        });
        await expect.poll(() => answered.length, { timeout: 10_000 }).toBe(1);
        const status = answered[0];
        if (status >= 200 && status < 300) {
          // The service created it: the queue is empty and the result is told.
          await waitForToast(page, '1 catégorie(s) synchronisé(s) avec succès avec le serveur !');
          await expect
            .poll(() => page.locator('[data-test="connection"]').textContent())
            .toContain('En ligne');
          return;
        }
        // The service does not create categories (yet): the entry stays queued and is counted.
        expect(status).toBeGreaterThanOrEqual(400);
        await waitForToast(page, '0 élément synchronisé(s), mais 1 opération(s) en attente.');
        expect(await toastTexts(page)).not.toContain(
          'Synchronisation de 1 opération(s) hors-ligne en cours...',
        );
        await expect
          .poll(() => page.locator('[data-test="sync"]').textContent())
          .toContain('1 élément(s) à synchroniser');

        // The queue survives a restart, which tries again at once.
        await page.reload({ waitUntil: 'load' });
        await waitForShell(page);
        await expect.poll(() => sent.length, { timeout: 10_000 }).toBe(2);
        expect(JSON.parse(sent[1].body ?? '{}')).toMatchObject({ offline_id: offlineId });
        expect(await routePath(page)).toBe('/produits/categories');
      } finally {
        page.off('request', watch);
        page.off('response', watchAnswer);
        await browser.context.setOffline(false);
      }
    });
  });
});
