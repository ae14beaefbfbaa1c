import type { Page } from 'playwright-core';

import { loginToken } from './api-session';
import { shownScreen, signIn, stored, waitForRoute, waitForToast } from './app-page';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';

const owner = {
  name: 'Aminata Keïta',
  email: 'aminata@example.ml',
  password: 'Karite-2025!',
  nom: 'Boutique Centrale',
  natureSlug: 'default',
};
const annexe = 'Annexe Kati';

describe('the owner administers shops, periods and natures', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    ({ browser, page } = await openInterface(service.baseUrl));
  });

  afterAll(() => closeInterface(browser, service));

  async function go(path: string): Promise<void> {
    await page.evaluate((p) => (location.hash = `#${p}`), path);
    await waitForRoute(page, path);
  }

  it('creates a second shop from the shops screen, takes control of it, and the shell shows its name', async () => {
    // An owner with one shop is taken into it at once.
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    await go('/boutiques');
    await page.getByRole('heading', { name: 'Gestion des Boutiques' }).waitFor();
    const cards = page.locator('[data-test="shop-card"]');
    await expect.poll(() => cards.count(), { timeout: 10_000 }).toBe(1);

    await page.getByRole('button', { name: 'Nouvelle Boutique' }).click();
    await page.locator('#shop-nom').fill(annexe);
    await page.locator('#shop-telephone').fill('76 00 11 22');
    await expect
      .poll(() => page.locator('#shop-nature option:checked').textContent())
      .toBe('Commerce Général (default)');
    await page.getByRole('button', { name: 'Personnaliser le Style' }).click();
    await page.getByRole('button', { name: 'Ticket Caisse (80mm)' }).click();
    await page.locator('#shop-accent').fill('#e11d48');
    await page.getByRole('button', { name: 'Enregistrer la Boutique' }).click();
    await waitForToast(page, 'Boutique ajoutée avec succès');
    await expect.poll(() => cards.count(), { timeout: 10_000 }).toBe(2);

    // The service holds what the form sent.
    const token = await loginToken(service.baseUrl, owner.email, owner.password);
    const answer = await fetch(`${service.baseUrl}/api/boutiques`, {
      headers: { Accept: 'application/json', Authorization: `Bearer ${token}` },
    });
    const body = (await answer.json()) as
      { id: number; nom: string }[] | { data: { id: number; nom: string }[] };
    const shops = (Array.isArray(body) ? body : body.data) as Record<string, unknown>[];
    const created = shops.find((s) => s['nom'] === annexe);
    expect(created).toMatchObject({
      telephone: '76 00 11 22',
      format_facture: '80mm',
      couleur_principale: '#e11d48',
      devise: 'FCFA',
      footer_recu: 'Merci pour votre confiance. Ce reçu fait foi de paiement.',
    });

    const card = cards.filter({ hasText: annexe });
    await card.getByRole('button', { name: 'Prendre le contrôle' }).click();
    await waitForToast(page, `Direction : ${annexe}`);
    await waitForRoute(page, '/accueil');
    expect(await stored(page, 'boutique_id')).toBe(String(created!['id']));
    await expect
      .poll(() => page.locator('[data-test="shop"]').first().textContent(), { timeout: 10_000 })
      .toBe(annexe);

    // Back on the list, the shop in hand is the active session.
    await go('/boutiques');
    await expect
      .poll(
        () =>
          cards
            .filter({ hasText: annexe })
            .getByRole('button', { name: 'Session Active' })
            .isDisabled(),
        {
          timeout: 10_000,
        },
      )
      .toBe(true);
  });

  it('adds a fiscal year and closes it on the periods screen', async () => {
    await go('/annee');
    await page.getByRole('heading', { name: 'Gestion des Périodes' }).waitFor();
    await expect.poll(() => shownScreen(page), { timeout: 10_000 }).toBe('app-annee-create');
    await page.locator('#annee-field').fill('2031');
    await page.getByRole('button', { name: "Activer l'année" }).click();
    await waitForToast(page, 'Année ajoutée avec succès');
    const row = page.locator('[data-test="year-row"]').filter({ hasText: 'Exercice 2031' });
    await expect.poll(() => row.textContent(), { timeout: 10_000 }).toContain('Actif');

    await row.getByRole('button', { name: 'Clôturer' }).click();
    await waitForToast(page, 'Statut mis à jour');
    await expect.poll(() => row.textContent(), { timeout: 10_000 }).toContain('Clôturé');
    expect(await row.getByRole('button', { name: 'Réactiver' }).count()).toBe(1);
  });

  it('adds a nature with three units', async () => {
    await go('/admin/natures');
    await expect.poll(() => shownScreen(page), { timeout: 10_000 }).toBe('app-nature-management');
    await page.getByRole('button', { name: 'Ajouter une Nature' }).click();
    await page.locator('#nature-name').fill('Pharmacie');
    await page.locator('#nature-units').fill('boîte , flacon,plaquette ');
    await page.getByRole('button', { name: 'Enregistrer' }).click();
    await waitForToast(page, 'Nature créée avec succès');
    const row = page.locator('[data-test="nature-row"]').filter({ hasText: 'Pharmacie' });
    await expect
      .poll(() => row.textContent(), { timeout: 10_000 })
      .toContain('boîte, flacon, plaquette');

    const token = await loginToken(service.baseUrl, owner.email, owner.password);
    const answer = await fetch(`${service.baseUrl}/api/natures`, {
      headers: { Accept: 'application/json', Authorization: `Bearer ${token}` },
    });
    const body = (await answer.json()) as
      | { name: string; config?: { units?: string[] } }[]
      | { data: { name: string; config?: { units?: string[] } }[] };
    const natures = Array.isArray(body) ? body : body.data;
    expect(natures.find((n) => n.name === 'Pharmacie')?.config?.units).toEqual([
      'boîte',
      'flacon',
      'plaquette',
    ]);
  });
});
