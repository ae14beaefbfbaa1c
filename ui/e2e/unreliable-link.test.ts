import { execFile } from 'node:child_process';
import { createServer, request as forward, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';

import {
  signIn,
  signOutFromShell,
  stored,
  toastTexts,
  waitForRoute,
  waitForToast,
} from './app-page';
import { authorisedHeaders, createProduct, openApiSession, type ApiSession } from './api-session';
import type { Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';
import { closeInterface, openInterface } from './open-interface';
import { createOwner } from './setup-api';

const owner = {
  name: 'Mariam Sangaré',
  email: 'mariam@example.ml',
  password: 'Sikasso-2025!',
  nom: 'Boutique du Carrefour',
  natureSlug: 'default',
};
const savon = { nom: 'Savon Karité', reference: 'SAV-01', quantite: 10, prix: 500 };
const run = promisify(execFile);
const OFFLINE_TOAST =
  'Mode Hors-Ligne activé. La caisse reste opérationnelle et synchronisera dès le retour du réseau.';

/**
 * A relay on the loopback between the page and the service. It forwards
 * everything; for a sale (POST /api/ventes) it lets the service record it,
 * reads its whole answer, then closes the connection instead of passing the
 * answer on: the sale is made, the till never hears of it.
 */
interface LossyRelay {
  readonly baseUrl: string;
  /** Sales whose answer was dropped. */
  dropped: number;
  /** The answers of /api/ventes/sync-offline, as the page received them. */
  readonly syncAnswers: { synced: { offline_id: string; duplicate?: boolean }[] }[];
  close(): Promise<void>;
}

async function startLossyRelay(serviceUrl: string): Promise<LossyRelay> {
  const target = new URL(serviceUrl);
  const relay: LossyRelay = {
    baseUrl: '',
    dropped: 0,
    syncAnswers: [],
    close: async () => undefined,
  };
  const isSale = (r: IncomingMessage) => r.method === 'POST' && r.url === '/api/ventes';
  const server: Server = createServer((incoming, outgoing) => {
    const upstream = forward(
      {
        host: target.hostname,
        port: target.port,
        path: incoming.url,
        method: incoming.method,
        headers: incoming.headers,
      },
      (answer) => {
        if (isSale(incoming)) {
          answer.resume();
          answer.on('end', () => {
            relay.dropped += 1;
            incoming.socket.destroy();
          });
          return;
        }
        if (incoming.url === '/api/ventes/sync-offline') {
          const chunks: Buffer[] = [];
          answer.on('data', (c: Buffer) => chunks.push(c));
          answer.on('end', () =>
            relay.syncAnswers.push(JSON.parse(Buffer.concat(chunks).toString('utf8'))),
          );
        }
        outgoing.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(outgoing);
      },
    );
    upstream.on('error', () => incoming.socket.destroy());
    incoming.pipe(upstream);
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  return Object.assign(relay, {
    baseUrl: `http://127.0.0.1:${port}`,
    close: () => {
      server.closeAllConnections();
      return new Promise<void>((done) => server.close(() => done()));
    },
  });
}

async function serviceStock(baseUrl: string, api: ApiSession, nom: string): Promise<number> {
  const answer = await fetch(`${baseUrl}/api/produits`, { headers: authorisedHeaders(api) });
  const body = (await answer.json()) as { nom: string; stock?: { quantite?: number | string } }[];
  return Number(body.find((p) => p.nom === nom)?.stock?.quantite);
}

/** How many sales the service's database holds (the slice has no sales list to read them through). */
async function serviceSales(database: string): Promise<number> {
  const { stdout } = await run('sqlite3', ['-readonly', database, 'SELECT count(*) FROM ventes']);
  return Number(stdout.trim());
}

function queuedSales(page: Page): Promise<number> {
  return page.evaluate(async () => {
    const db = await new Promise<IDBDatabase>((done, fail) => {
      const request = indexedDB.open('tobaro_pos_offline');
      request.onsuccess = () => done(request.result);
      request.onerror = () => fail(request.error);
    });
    const count = await new Promise<number>((done) => {
      const request = db.transaction('ventes_queue').objectStore('ventes_queue').count();
      request.onsuccess = () => done(request.result);
    });
    db.close();
    return count;
  });
}

function row(page: Page) {
  return page.locator('[data-test="pos-row"]', { hasText: savon.nom });
}

async function openSaleScreen(page: Page): Promise<void> {
  await page.evaluate(() => (location.hash = '#/vente/create'));
  await waitForRoute(page, '/vente/create');
  await row(page).waitFor({ timeout: 10_000 });
}

/** The owner signs in through the screens; with one shop the selection enters it. */
async function enterShop(page: Page): Promise<void> {
  await signIn(page, owner.email, owner.password);
  await waitForRoute(page, '/accueil', 15_000);
}

describe('a till whose link to the service is unreliable', () => {
  let service: FreshService;
  let relay: LossyRelay;
  let browser: Browser;
  let page: Page;
  let api: ApiSession;

  beforeAll(async () => {
    service = await startFreshService();
    await createOwner(service.baseUrl, owner);
    api = await openApiSession(service.baseUrl, owner);
    await createProduct(service.baseUrl, api, {
      nom: savon.nom,
      reference: savon.reference,
      quantite: savon.quantite,
      prix_achat: 300,
      prix_vente: savon.prix,
      prix_detail: savon.prix,
    });
    relay = await startLossyRelay(service.baseUrl);
    ({ browser, page } = await openInterface(relay.baseUrl));
  });

  afterAll(async () => {
    await relay?.close();
    await closeInterface(browser, service);
  });

  it('records a sale once when the service made it but its answer was lost', async () => {
    await enterShop(page);
    await openSaleScreen(page);
    await row(page).click();
    await page.keyboard.press('F4');
    await page.locator('[data-test="validate"]').waitFor();
    await page.keyboard.press('F4');

    // No answer: the till keeps the sale, then hears the service again and
    // sends it with the same offline id.
    await waitForToast(
      page,
      'Vente enregistrée en local (mode hors-ligne). Elle sera synchronisée au retour du réseau.',
    );
    expect(relay.dropped).toBeGreaterThanOrEqual(1);
    await expect
      .poll(() => relay.syncAnswers.length, { timeout: 20_000 })
      .toBeGreaterThanOrEqual(1);
    await expect.poll(() => queuedSales(page), { timeout: 10_000 }).toBe(0);
    expect(relay.syncAnswers[0].synced).toEqual([expect.objectContaining({ duplicate: true })]);

    expect(await serviceSales(service.database)).toBe(1);
    expect(await serviceStock(service.baseUrl, api, savon.nom)).toBe(savon.quantite - 1);
    await expect
      .poll(() => page.locator('[data-test="footer-status"]').innerText())
      .toBe('Système Connecté');
  });

  it('revokes the token on the service when the user signs out', async () => {
    const token = await stored(page, 'access_token');
    expect(token).toBeTruthy();
    const before = await fetch(`${service.baseUrl}/api/user/check-status`, {
      headers: { Accept: 'application/json', Authorization: `Bearer ${token}` },
    });
    expect(before.status).toBe(200);
    await page.evaluate(() => (location.hash = '#/accueil'));
    await waitForRoute(page, '/accueil');
    await signOutFromShell(page);
    await waitForRoute(page, '/login');
    expect(await stored(page, 'access_token')).toBeNull();
    const after = await fetch(`${service.baseUrl}/api/user/check-status`, {
      headers: { Accept: 'application/json', Authorization: `Bearer ${token}` },
    });
    expect(after.status).toBe(401);
  });

  it('sells to the local service although the device says it has no network', async () => {
    const offlinePage = await browser.context.newPage();
    try {
      // The device has no network link; the service on this machine still answers.
      await offlinePage.addInitScript(() => {
        Object.defineProperty(Navigator.prototype, 'onLine', {
          configurable: true,
          get: () => false,
        });
      });
      await offlinePage.goto(`${service.baseUrl}/`, { waitUntil: 'load' });
      await offlinePage.evaluate(() => window.dispatchEvent(new Event('offline')));
      expect(await offlinePage.evaluate(() => navigator.onLine)).toBe(false);

      // The owner reaches the shop list, not "Aucun établissement disponible".
      await enterShop(offlinePage);
      await expect
        .poll(() => offlinePage.locator('[data-test="connection"]').innerText())
        .toContain('En ligne');
      await expect
        .poll(() => offlinePage.locator('[data-test="footer-status"]').innerText())
        .toBe('Système Connecté');
      await openSaleScreen(offlinePage);
      await offlinePage.evaluate(() => window.dispatchEvent(new Event('offline')));
      await row(offlinePage).click();
      await offlinePage.keyboard.press('F4');
      await offlinePage.locator('[data-test="validate"]').waitFor();
      const answered = offlinePage.waitForResponse(
        (r) => r.request().method() === 'POST' && r.url().endsWith('/api/ventes'),
      );
      await offlinePage.keyboard.press('F4');
      expect((await answered).status()).toBe(201);
      await offlinePage.getByRole('dialog', { name: 'Vente Réussie' }).waitFor();
      expect(await queuedSales(offlinePage)).toBe(0);
      expect(await toastTexts(offlinePage)).not.toContain(OFFLINE_TOAST);
      expect(await serviceSales(service.database)).toBe(2);
      expect(await serviceStock(service.baseUrl, api, savon.nom)).toBe(savon.quantite - 2);
    } finally {
      await offlinePage.close();
    }
  });
});
