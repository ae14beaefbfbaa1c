import type { Page } from 'playwright-core';

import {
  routePath,
  shownScreen,
  sideMenuTarget,
  signIn,
  signOutFromShell,
  stored,
  themeVariable,
  toastTexts,
  waitForRoute,
  waitForToast,
} from './app-page';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { setupStatus } from './setup-api';

// One service for this file: the steps follow one owner from the first start on.
const owner = {
  name: 'Awa Koné',
  email: 'awa.kone@example.ml',
  password: 'Sahel-2025!',
  shop: 'Station du Fleuve',
};

describe('first start of a fresh service', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;

  beforeAll(async () => {
    service = await startFreshService();
    ({ browser, page } = await openInterface(service.baseUrl));
  });

  afterAll(() => closeInterface(browser, service));

  it('creates the owner and lands on /accueil with the only shop selected and themed', async () => {
    await waitForRoute(page, '/login');
    await page
      .getByRole('heading', { name: 'Création du compte propriétaire' })
      .waitFor({ timeout: 10_000 });
    expect(await page.getByRole('button', { name: 'Se connecter' }).count()).toBe(0);

    // Refusals first: nothing is sent while the form is incomplete.
    await page.getByRole('button', { name: 'Créer le compte propriétaire' }).click();
    expect(await page.locator('.field-error').allTextContents()).toEqual(
      expect.arrayContaining([
        'Nom requis.',
        'Adresse email requise.',
        'Mot de passe requis.',
        'Veuillez choisir une nature.',
      ]),
    );
    await page.fill('#owner-password', owner.password);
    await page.fill('#owner-confirmation', 'autre chose');
    await page.locator('#owner-shop').focus();
    expect(await page.locator('.field-error').allTextContents()).toContain(
      'Les mots de passe ne correspondent pas.',
    );

    await page.fill('#owner-name', owner.name);
    await page.fill('#owner-email', owner.email);
    await page.fill('#owner-confirmation', owner.password);
    await page.fill('#owner-shop', owner.shop);
    // The natures offered are the service's own, with their names.
    const fuel = (await setupStatus(service.baseUrl)).natures.find((n) => n.slug === 'carburant');
    expect(fuel, 'the fuel nature is offered').toBeDefined();
    await page.selectOption('#owner-nature', { label: fuel!.name });
    await page.getByRole('button', { name: 'Créer le compte propriétaire' }).click();

    await waitForRoute(page, '/accueil', 15_000);
    await waitForToast(page, 'Connexion réussie.');
    expect(await stored(page, 'access_token')).toBeTruthy();
    expect(await stored(page, 'user_role')).toBe('admin');
    const shops = JSON.parse((await stored(page, 'tb_boutiques_list_cache')) ?? '[]') as {
      id: number;
      nom: string;
    }[];
    expect(shops.map((s) => s.nom)).toEqual([owner.shop]);
    expect(await stored(page, 'boutique_id')).toBe(String(shops[0].id));
    expect(await stored(page, 'boutique_nom')).toBe(owner.shop);

    // The fuel nature's own home screen and menu, its theme and its shop name in the title bar.
    expect(await shownScreen(page)).toBe('app-carburant-dashboard');
    expect(await page.locator('[data-test="shop"]').textContent()).toBe(owner.shop);
    expect(await sideMenuTarget(page, 'Gestion des pompes', 'Produits')).toBe(
      '#/carburant/gestion-pompes',
    );
    expect(await themeVariable(page, '--tb-accent')).toMatch(/^#[0-9a-f]{6}$/);
    expect(await themeVariable(page, '--tb-accent-700')).toMatch(/^#[0-9a-f]{6}$/);
    const secondary = await stored(page, 'tb_boutique_secondary');
    expect(secondary).toMatch(/^#[0-9a-f]{3,6}$/i);
    expect(await themeVariable(page, '--tb-secondary')).toBe(secondary!.toLowerCase());
    expect(JSON.parse((await stored(page, `tb_boutique_cache_${shops[0].id}`))!).nature.slug).toBe(
      'carburant',
    );
  });

  it('offers the owner creation no more, and signs the owner out', async () => {
    await signOutFromShell(page);
    await waitForRoute(page, '/login');
    await waitForToast(page, 'Vous êtes déconnecté.');
    expect(await stored(page, 'access_token')).toBeNull();
    expect(await stored(page, 'boutique_id')).toBeNull();
    await page.reload({ waitUntil: 'load' });
    await page.getByRole('heading', { name: 'Espace de Connexion' }).waitFor({ timeout: 10_000 });
    expect(await page.getByText('Création du compte propriétaire').count()).toBe(0);
  });

  it('takes an owner with one shop past the selection grid straight to /accueil', async () => {
    // Watch for any shop card while the login goes through the selection.
    await page.evaluate(() => {
      const w = window as unknown as { sawCard: boolean };
      w.sawCard = false;
      new MutationObserver(() => {
        if (document.querySelector('app-boutique-selection .card')) w.sawCard = true;
      }).observe(document.body, { childList: true, subtree: true });
    });
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    expect(await page.evaluate(() => (window as unknown as { sawCard: boolean }).sawCard)).toBe(
      false,
    );
    expect(await shownScreen(page)).toBe('app-carburant-dashboard');
  });

  it('refuses a wrong password with the service text and keeps the user on /login', async () => {
    await signOutFromShell(page);
    await waitForRoute(page, '/login');
    await signIn(page, owner.email, 'mauvais mot de passe');
    await waitForToast(page, 'Information Invalide : Veuillez réessayer !');
    expect(await routePath(page)).toBe('/login');
    expect(await stored(page, 'access_token')).toBeNull();
  });

  it('ends the session on a 401: back on /login without a token', async () => {
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    // A token the service no longer knows, as after a revocation.
    await page.evaluate(() => localStorage.setItem('access_token', 'jeton-revoque'));
    await page.evaluate(() => (location.hash = '#/produits/list'));
    await waitForRoute(page, '/login');
    expect(await stored(page, 'access_token')).toBeNull();
    expect(await toastTexts(page)).toEqual(
      expect.arrayContaining([expect.stringMatching(/Session|session/)]),
    );
  });

  it('shows the error page for an address no route serves, and goes back from it', async () => {
    await waitForRoute(page, '/login');
    await page.evaluate(() => (location.hash = '#/nulle/part'));
    await waitForRoute(page, '/error');
    await page.getByRole('heading', { name: 'Oups ! Page Introuvable' }).waitFor();
    expect(await page.locator('app-error-generale').innerText()).toContain(
      "Il semble que la page que vous recherchez n'existe pas ou a été déplacée.",
    );
    await page.getByRole('button', { name: 'Page Précédente' }).click();
    await waitForRoute(page, '/login');
  });
});
