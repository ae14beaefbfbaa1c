import type { Page, Request } from 'playwright-core';

import {
  routePath,
  shownScreen,
  signIn,
  stored,
  themeVariable,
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

const owner = {
  name: 'Moussa Diallo',
  email: 'moussa@example.ml',
  password: 'Baobab-2025!',
  nom: 'Boutique Centrale',
  natureSlug: 'default',
};
const seller = { name: 'Fatou Sow', email: 'fatou@example.ml', password: 'Caisse-2025!' };
const annexe = 'Annexe Tissus';

describe('an owner with two shops and a seller', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;
  let annexeId: number;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    annexeId = await createShop(service.binary, service.database, {
      ownerEmail: owner.email,
      nom: annexe,
      nature: 'vetement',
    });
    const centrale = await shopIdByName(service.baseUrl, owner.email, owner.password, owner.nom);
    await createUser(service.binary, service.database, {
      ...seller,
      role: 'vendeur',
      boutiqueId: centrale,
    });
    ({ browser, page } = await openInterface(service.baseUrl));
  });

  afterAll(() => closeInterface(browser, service));

  it('shows the owner the selection grid and enters the chosen shop with its nature', async () => {
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/admin/select-boutique');
    await page.getByRole('heading', { name: 'Portail Multi-Établissement' }).waitFor();
    const cards = page.locator('.card');
    await expect.poll(() => cards.count(), { timeout: 10_000 }).toBe(2);
    expect((await cards.locator('h2').allTextContents()).sort()).toEqual(
      [annexe, owner.nom].sort(),
    );
    expect(
      await page
        .getByText("Sélectionnez l'établissement auquel vous souhaitez vous connecter.")
        .count(),
    ).toBe(1);
    expect(await cards.first().innerText()).toContain('Accéder');

    await cards.filter({ hasText: annexe }).click();
    await waitForRoute(page, '/accueil');
    expect(await stored(page, 'boutique_id')).toBe(String(annexeId));
    expect(await stored(page, 'boutique_nom')).toBe(annexe);
    expect(await shownScreen(page)).toBe('app-vetement-dashboard');
    expect(await themeVariable(page, '--tb-accent')).toMatch(/^#[0-9a-f]{6}$/);

    // Unprefixed addresses follow the shop's nature; what it does not redefine falls through.
    await page.evaluate(() => (location.hash = '#/produits/list'));
    await expect.poll(() => shownScreen(page)).toBe('app-vetement-prod-list');
    await page.evaluate(() => (location.hash = '#/produits/transferts'));
    await expect.poll(() => shownScreen(page)).toBe('app-transfert-list');
  });

  it('starts the shop selection offline from the cached list, without asking the service', async () => {
    const asked: string[] = [];
    const watch = (request: Request) => {
      if (request.url().includes('/api/boutiques')) asked.push(request.url());
    };
    page.on('request', watch);
    await browser.context.setOffline(true);
    try {
      // Leave through a screen whose code is already loaded (offline, nothing new can be fetched).
      await page.evaluate(() => (location.hash = '#/login'));
      await waitForRoute(page, '/login');
      await page.evaluate(() => (location.hash = '#/admin/select-boutique'));
      await waitForRoute(page, '/admin/select-boutique');
      await expect.poll(() => page.locator('.card').count(), { timeout: 10_000 }).toBe(2);

      // Offline with nothing cached: the empty portal.
      await page.evaluate(() => {
        localStorage.removeItem('tb_boutiques_list_cache');
        location.hash = '#/login';
      });
      await waitForRoute(page, '/login');
      await page.evaluate(() => (location.hash = '#/admin/select-boutique'));
      await page.getByText('Aucun établissement disponible').waitFor({ timeout: 10_000 });
      expect(await page.getByText("Veuillez contacter l'administrateur système.").count()).toBe(1);
      expect(asked).toEqual([]);
    } finally {
      await browser.context.setOffline(false);
      page.off('request', watch);
    }
  });

  it('keeps a seller where they were when refused users/list, under a nature prefix too', async () => {
    await page.getByRole('button', { name: 'Se déconnecter' }).click();
    await waitForRoute(page, '/login');
    expect(await stored(page, 'access_token')).toBeNull();

    await signIn(page, seller.email, seller.password);
    await expect.poll(() => shownScreen(page), { timeout: 15_000 }).toBe('app-dashboard');
    const home = await routePath(page);
    await page.evaluate(() => (location.hash = '#/users/list'));
    await waitForToast(page, 'Accès refusé : Rôle insuffisant.');
    await waitForRoute(page, home);
    expect(await shownScreen(page)).toBe('app-dashboard');
    expect(await stored(page, 'access_token')).toBeTruthy();

    // A nature's table lets in whom the default table lets in.
    await expect.poll(() => toastTexts(page), { timeout: 10_000 }).toEqual([]);
    await page.evaluate(() => (location.hash = '#/quincaillerie/users/new'));
    await waitForToast(page, 'Accès refusé : Rôle insuffisant.');
    await waitForRoute(page, home);
    expect(await shownScreen(page)).toBe('app-dashboard');
  });

  it('sends a seller without the replenishment permission home from a nature replenishment address', async () => {
    await page.evaluate(() => (location.hash = '#/vetement/produits/reappro'));
    await waitForToast(
      page,
      "Accès refusé : Vous n'avez pas l'autorisation pour cette fonctionnalité.",
    );
    await waitForRoute(page, '/accueil');
    expect(await shownScreen(page)).toBe('app-dashboard');
  });
});
