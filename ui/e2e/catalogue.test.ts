import type { Page } from 'playwright-core';

import { routePath, signIn, toastTexts, waitForRoute, waitForToast } from './app-page';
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

const owner = {
  name: 'Awa Traoré',
  email: 'awa@example.ml',
  password: 'Karite-2025!',
  nom: 'Quincaillerie du Fleuve',
  natureSlug: 'default',
};

// A 1×1 red PNG: a real picture for the service's type check.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==',
  'base64',
);

async function go(page: Page, path: string): Promise<void> {
  await page.evaluate((p) => (location.hash = `#${p}`), path);
  await waitForRoute(page, path);
}

/** The product as the service answers it now: its stock and its movements. */
async function readProduct(baseUrl: string, session: ApiSession, id: number) {
  const answer = await fetch(`${baseUrl}/api/produits/editProd/${id}`, {
    headers: authorisedHeaders(session),
  });
  if (answer.status !== 200)
    throw new Error(`GET editProd answered ${answer.status}: ${await answer.text()}`);
  return (await answer.json()) as {
    stock: { quantite: number };
    inventaires: { type: string; quantite: number }[];
  };
}

/** The service's refusal of a typed quantity when the stock moved (to 7) while the form was open. */
const STOCK_MOVED =
  /^Le stock de ce produit a changé pendant la modification \(stock actuel : 7\)\. Rechargez la fiche/;

function row(page: Page, name: string) {
  return page.locator('[data-test="product-row"]', { hasText: name });
}

describe('the catalogue of a shop, end to end', () => {
  let service: FreshService;
  let browser: Browser;
  let page: Page;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    ({ browser, page } = await openInterface(service.baseUrl));
  });

  afterAll(() => closeInterface(browser, service));

  it('creates a category, then a product with a picture in it', async () => {
    await signIn(page, owner.email, owner.password);
    await waitForRoute(page, '/accueil', 15_000);
    await go(page, '/produits/categories');
    await page.fill('#cat-nom', 'Plomberie');
    await page.fill('#cat-description', 'Tuyaux et raccords');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.locator('[data-test="category-row"]', { hasText: 'Plomberie' }).waitFor();
    expect(
      await page.locator('[data-test="category-row"]', { hasText: 'Plomberie' }).innerText(),
    ).toContain('Tuyaux et raccords');

    await go(page, '/produits/new');
    await page
      .locator('#prod-categorie option', { hasText: 'Plomberie' })
      .waitFor({ state: 'attached' });
    await page.fill('#prod-nom', 'Tuyau PVC 32');
    await page.selectOption('#prod-categorie', { label: 'Plomberie' });
    await page.fill('#prod-reference', 'PVC-32-XZ');
    await page.fill('#prod-quantite', '10');
    await page.fill('#prod-prix-achat', '1000');
    await page.fill('#prod-prix-vente', '1500');
    await page.setInputFiles('#prod-image', {
      name: 'tuyau.png',
      mimeType: 'image/png',
      buffer: PNG,
    });
    expect(await page.inputValue('#prod-total')).toBe('10000');
    expect(await page.inputValue('#prod-marge')).toBe('5000');
    await page.getByRole('button', { name: 'Enregistrer le Produit' }).click();
    await waitForToast(page, 'Produit créé avec succès!');
    await waitForRoute(page, '/produits/list');
  });

  it('finds the product by search, with its picture served back', async () => {
    await page.locator('[data-test="catalogue-search"]').fill('pvc-32');
    await expect.poll(() => page.locator('[data-test="product-row"]').count()).toBe(1);
    const found = row(page, 'Tuyau PVC 32');
    expect(await found.innerText()).toContain('Plomberie');
    expect(await found.locator('[data-test="stock-cell"]').innerText()).toMatch(/^10 /);
    expect(await found.innerText()).toContain('1 500 F');
    const picture = found.locator('img');
    await expect
      .poll(() => picture.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth))
      .toBe(1);
    expect(await picture.getAttribute('src')).not.toMatch(/^data:/);
  });

  it('adjusts the stock with a reason and shows the movement on the sheet', async () => {
    await row(page, 'Tuyau PVC 32')
      .getByRole('button', { name: 'Ajuster le stock (Inventaire Physique)' })
      .click();
    await page.getByRole('dialog').waitFor();
    await page.getByRole('button', { name: '-1', exact: true }).click();
    await page.getByRole('button', { name: '-1', exact: true }).click();
    await page.getByRole('button', { name: '-1', exact: true }).click();
    // The third click may still be repainting: wait for its figures.
    await expect.poll(() => page.getByRole('dialog').innerText()).toContain('-3 000 F');
    expect(await page.locator('[data-test="adjust-gap"]').innerText()).toContain(
      'Déficit / Perte de stock constatée : -3',
    );
    await page.selectOption('#adjust-motif', 'Casse / Avarie');
    await page.fill('#adjust-note', 'Trois tuyaux fendus');
    await page.getByRole('button', { name: 'Enregistrer la Régularisation' }).click();
    await waitForToast(page, 'Stock régularisé avec succès !');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
    await expect
      .poll(() => row(page, 'Tuyau PVC 32').locator('[data-test="stock-cell"]').innerText())
      .toMatch(/^7 /);

    await row(page, 'Tuyau PVC 32').getByRole('link', { name: 'Tuyau PVC 32' }).click();
    const movements = page.locator('[data-test="movement-row"]');
    await expect.poll(() => movements.count(), { timeout: 10_000 }).toBeGreaterThanOrEqual(2);
    const texts = await movements.allInnerTexts();
    const adjustment = texts.find((t) => t.includes('Casse / Avarie'));
    expect(adjustment).toBeDefined();
    expect(adjustment).toContain('Trois tuyaux fendus');
    expect(adjustment).toContain(owner.name);
    expect(texts.some((t) => t.includes('Réapprovisionnement') && t.includes('+10'))).toBe(true);
    expect(await page.locator('[data-test="stock-figure"]').innerText()).toContain('7');
  });

  it('moves the product to the trash and restores it', async () => {
    await go(page, '/produits/list');
    await row(page, 'Tuyau PVC 32')
      .getByRole('button', { name: 'Supprimer (Déplacer vers Corbeille)' })
      .click();
    await page.getByRole('button', { name: 'Placer en Corbeille' }).click();
    await waitForToast(page, 'Produit déplacé vers la corbeille');
    await expect.poll(() => row(page, 'Tuyau PVC 32').count()).toBe(0);

    await page.locator('[data-test="trash-toggle"]').click();
    await page.getByRole('heading', { name: 'Corbeille (Articles Supprimés)' }).waitFor();
    await row(page, 'Tuyau PVC 32').getByRole('button', { name: 'Restaurer' }).click();
    expect(await page.inputValue('#restore-quantity')).toBe('7');
    await page.getByRole('button', { name: 'Confirmer la Restauration' }).click();
    await waitForToast(page, 'Produit restauré avec succès');
    await expect.poll(() => row(page, 'Tuyau PVC 32').count()).toBe(0);

    await page.locator('[data-test="trash-toggle"]').click();
    await page.getByRole('heading', { name: 'Catalogue des Produits' }).waitFor();
    await expect
      .poll(() => row(page, 'Tuyau PVC 32').locator('[data-test="stock-cell"]').innerText())
      .toMatch(/^7 /);
  });

  describe('the product form and sales made while it is open', () => {
    let session: ApiSession;
    let id: number;

    beforeAll(async () => {
      session = await openApiSession(service.baseUrl, owner);
      id = await createProduct(service.baseUrl, session, {
        nom: 'Robinet laiton',
        quantite: 10,
        prix_vente: 3000,
        prix_achat: 2000,
      });
    });

    async function openForm(): Promise<void> {
      await go(page, `/produits/new/${id}`);
      await expect
        .poll(() => page.inputValue('#prod-quantite'), { timeout: 10_000 })
        .toBe(String((await readProduct(service.baseUrl, session, id)).stock.quantite));
    }

    it('keeps the sale when the form is saved without touching the quantity', async () => {
      await openForm();
      await recordSale(service.baseUrl, session, id, { prix: 3000, quantite: 2, remise: 0 });
      await page.fill('#prod-description', 'Robinet 1/2 pouce');
      await page.getByRole('button', { name: 'Mettre à jour Article' }).click();
      await waitForToast(page, 'Produit Robinet laiton modifié avec succès!');
      const product = await readProduct(service.baseUrl, session, id);
      expect(product.stock.quantite).toBe(8);
      // The opening stock is the only entry: the save put nothing back.
      expect(product.inventaires.filter((m) => m.type === 'ajout').map((m) => m.quantite)).toEqual([
        10,
      ]);
    });

    it('refuses a typed quantity over a stock that moved meanwhile, and the form stays open', async () => {
      await openForm();
      await page.fill('#prod-quantite', '20');
      await recordSale(service.baseUrl, session, id, { prix: 3000, quantite: 1, remise: 0 });
      await page.getByRole('button', { name: 'Mettre à jour Article' }).click();
      await expect
        .poll(() => toastTexts(page), { timeout: 10_000 })
        .toContainEqual(expect.stringMatching(STOCK_MOVED));
      expect(await routePath(page)).toBe(`/produits/new/${id}`);
      expect(await page.inputValue('#prod-quantite')).toBe('20');
      expect((await readProduct(service.baseUrl, session, id)).stock.quantite).toBe(7);
    });
  });
});
