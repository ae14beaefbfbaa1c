// Synchronisation of 1 000 sales queued offline (three lines each), end to end:
// Debian's Chromium (headless) runs the built interface (npm run build:standalone)
// against the real tobaro-server on a fresh database, on the loopback.
// The clock runs from the page's start (which synchronises what waits) until
// the queue is empty; then the same 1 000 sales are queued again, as if every
// confirmation had been lost, and must all come back as duplicates.
// Run: npm run bench:sync  (TOBARO_SERVER_BIN, TOBARO_WEB_DIR to override the paths)
import { execFile, spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { launchBenchChromium } from './bench-chromium.mjs';

const SALES = 1000;
const PRODUCTS = 60;
const STOCK = 1_000_000;
const run = promisify(execFile);
const binary =
  process.env.TOBARO_SERVER_BIN ||
  fileURLToPath(new URL('../../build/bin/tobaro-server', import.meta.url));
const webRoot =
  process.env.TOBARO_WEB_DIR || fileURLToPath(new URL('../../build/web', import.meta.url));
const owner = {
  name: 'Banc Synchro',
  email: 'banc@example.ml',
  password: 'Banc-Synchro-2025!',
  nom: 'Boutique du banc',
};

function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

async function json(response, what) {
  if (!response.ok)
    throw new Error(`${what} answered ${response.status}: ${await response.text()}`);
  return response.json();
}

async function startService(dataDir) {
  const database = join(dataDir, 'db.sqlite');
  const storage = join(dataDir, 'storage');
  await run(binary, ['tobaro:init-standalone', '--database', database, '--storage', storage]);
  const port = await freePort();
  const baseUrl = `http://127.0.0.1:${port}`;
  const child = spawn(
    binary,
    [
      'serve',
      '--listen',
      `127.0.0.1:${port}`,
      '--database',
      database,
      '--storage',
      storage,
      '--web-root',
      webRoot,
    ],
    {
      stdio: 'ignore',
    },
  );
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(`${baseUrl}/api/health`)).ok) return { baseUrl, database, child };
    } catch {
      // not listening yet
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  child.kill('SIGKILL');
  throw new Error('tobaro-server did not answer /api/health');
}

/** The owner, the shop and its catalogue, through the service's own calls. */
async function provision(baseUrl) {
  const { natures } = await json(
    await fetch(`${baseUrl}/api/setup/status`),
    'GET /api/setup/status',
  );
  const nature = natures.find((n) => n.slug === 'default') ?? natures[0];
  await json(
    await fetch(`${baseUrl}/api/setup/owner`, {
      method: 'POST',
      headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
      body: JSON.stringify({ ...owner, nature_id: nature.id }),
    }),
    'POST /api/setup/owner',
  );
  const { access_token: token, user } = await json(
    await fetch(`${baseUrl}/api/login`, {
      method: 'POST',
      headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: owner.email, password: owner.password }),
    }),
    'POST /api/login',
  );
  const shops = await json(
    await fetch(`${baseUrl}/api/boutiques`, {
      headers: { Accept: 'application/json', Authorization: `Bearer ${token}` },
    }),
    'GET /api/boutiques',
  );
  const shop = (Array.isArray(shops) ? shops : shops.data).find((s) => s.nom === owner.nom);
  const headers = {
    Accept: 'application/json',
    Authorization: `Bearer ${token}`,
    'X-Boutique-Id': String(shop.id),
  };
  for (let i = 1; i <= PRODUCTS; i++) {
    const form = new FormData();
    const price = 250 + 25 * i;
    for (const [k, v] of Object.entries({
      nom: `Article ${i}`,
      reference: `BANC-${i}`,
      quantite: STOCK,
      prix_achat: price - 100,
      prix_vente: price,
      prix_detail: price,
    })) {
      form.append(k, String(v));
    }
    await json(
      await fetch(`${baseUrl}/api/produits`, { method: 'POST', headers, body: form }),
      'POST /api/produits',
    );
  }
  const catalogue = await json(
    await fetch(`${baseUrl}/api/produits`, { headers }),
    'GET /api/produits',
  );
  return { token, userId: user?.id ?? 1, shopId: shop.id, catalogue };
}

/** 1 000 queue entries as the till writes them: the sale record of the sale screen plus the store's fields. */
function queuedSales(catalogue, shopId) {
  const now = Date.now();
  return Array.from({ length: SALES }, (_, i) => {
    const produits = [0, 1, 2].map((k) => {
      const p = catalogue[(i * 3 + k) % catalogue.length];
      const prix = Number(p.prix_detail);
      return {
        produits: p,
        prix,
        surplus_unitaire: 0,
        remise_unitaire: 0,
        prix_vendu: prix,
        quantite: 1 + k,
        montant: prix,
      };
    });
    const total = produits.reduce((sum, l) => sum + l.prix_vendu * l.quantite, 0);
    return {
      produits,
      montant_total: total,
      date: new Date(now).toISOString().slice(0, 19).replace('T', ' '),
      remise: 0,
      surplus: 0,
      client_nom: 'ANONYME',
      client_numero: '',
      adresse: '',
      type_paiement: 'contant',
      moyen_paiement: 'especes',
      montant_recu: total,
      monnaie_rendue: 0,
      montant_avance: 0,
      is_proforma: false,
      boutique_id: shopId,
      offline_id: `off_${now + i}_${(i + 1).toString(36)}`,
      created_offline_at: new Date(now + i).toISOString(),
    };
  });
}

/** Writes the entries into the page's offline store (its database exists once the page has started). */
function fillQueue(page, entries) {
  return page.evaluate(async (all) => {
    const db = await new Promise((done, fail) => {
      const request = indexedDB.open('tobaro_pos_offline');
      request.onsuccess = () => done(request.result);
      request.onerror = () => fail(request.error);
    });
    const tx = db.transaction('ventes_queue', 'readwrite');
    for (const entry of all) tx.objectStore('ventes_queue').put(entry);
    await new Promise((done, fail) => {
      tx.oncomplete = done;
      tx.onerror = () => fail(tx.error);
    });
    db.close();
  }, entries);
}

async function sql(database, query) {
  const { stdout } = await run('sqlite3', ['-readonly', database, query]);
  return stdout.trim();
}

/**
 * Reloads the page (its start synchronises what waits) and times until the
 * queue is empty. The split comes from the page's own clock: the sync
 * request's resource timing against the time the page started.
 */
async function timedSync(page) {
  const started = performance.now();
  await page.reload({ waitUntil: 'domcontentloaded' });
  const inPage = await page.evaluate(async () => {
    const count = async () => {
      const db = await new Promise((done) => {
        const request = indexedDB.open('tobaro_pos_offline');
        request.onsuccess = () => done(request.result);
      });
      const n = await new Promise((done) => {
        const request = db.transaction('ventes_queue').objectStore('ventes_queue').count();
        request.onsuccess = () => done(request.result);
      });
      db.close();
      return n;
    };
    const deadline = performance.now() + 120_000;
    while ((await count()) > 0) {
      if (performance.now() > deadline)
        throw new Error('the queue did not empty within two minutes');
      await new Promise((done) => setTimeout(done, 20));
    }
    const sync = performance
      .getEntriesByType('resource')
      .find((e) => e.name.endsWith('/api/ventes/sync-offline'));
    return {
      end: performance.now(),
      sent: sync?.startTime ?? null,
      answered: sync?.responseEnd ?? null,
    };
  });
  const totalMs = performance.now() - started;
  // What the page's clock does not see: from the reload order to the page's start.
  const navigationMs = totalMs - inPage.end;
  return {
    totalMs,
    beforeMs: navigationMs + (inPage.sent ?? inPage.end),
    requestMs: inPage.answered !== null && inPage.sent !== null ? inPage.answered - inPage.sent : 0,
    afterMs: inPage.end - (inPage.answered ?? inPage.end),
  };
}

const dataDir = await mkdtemp(join(tmpdir(), 'tobaro-bench-sync-'));
let service;
let browser;
try {
  service = await startService(dataDir);
  const { token, userId, shopId, catalogue } = await provision(service.baseUrl);
  browser = await launchBenchChromium('tobaro-bench-');
  await browser.context.addInitScript(
    (session) => {
      for (const [k, v] of Object.entries(session)) localStorage.setItem(k, v);
    },
    {
      access_token: token,
      user_id: String(userId),
      user_role: 'admin',
      user_permissions: '{}',
      boutique_id: String(shopId),
      boutique_nom: owner.nom,
    },
  );
  const page = await browser.context.newPage();
  await page.goto(`${service.baseUrl}/#/accueil`, { waitUntil: 'load' });
  await page.waitForFunction(
    () => indexedDB.databases().then((d) => d.some((x) => x.name === 'tobaro_pos_offline')),
    undefined,
    { timeout: 30_000 },
  );

  const entries = queuedSales(catalogue, shopId);
  const body = JSON.stringify({ ventes: entries }).length;
  await fillQueue(page, entries);
  const first = await timedSync(page);
  const recorded = await sql(
    service.database,
    "SELECT count(*) || ' ' || count(DISTINCT offline_id) FROM ventes",
  );

  // Every confirmation "lost": the same sales go out again.
  await fillQueue(page, entries);
  const again = await timedSync(page);
  const afterReplay = await sql(service.database, 'SELECT count(*) FROM ventes');

  const sold = new Map();
  for (const e of entries)
    for (const l of e.produits)
      sold.set(l.produits.id, (sold.get(l.produits.id) ?? 0) + l.quantite);
  // Quantities are kept in thousandths.
  const stock = await sql(
    service.database,
    `SELECT produit_id || ':' || quantite_milliemes FROM stocks`,
  );
  const wrong = stock
    .split('\n')
    .map((line) => line.split(':').map(Number))
    .filter(([id, q]) => sold.has(id) && q !== (STOCK - sold.get(id)) * 1000);

  const ms = (n) => `${(n / 1000).toFixed(2)} s`;
  console.log(
    `Chromium ${browser.context.browser()?.version() ?? ''} — tobaro-server, ${SALES} ventes de 3 lignes, corps ${(body / 1e6).toFixed(1)} Mo`,
  );
  console.log(
    `synchronisation : ${ms(first.totalMs)} de bout en bout (démarrage de la page ${ms(first.beforeMs)}, requête /ventes/sync-offline ${ms(first.requestMs)}, vidage de la file ${ms(first.afterMs)})`,
  );
  console.log(`ventes enregistrées / identifiants distincts : ${recorded.replace(' ', ' / ')}`);
  console.log(
    `renvoi des mêmes ventes : ${ms(again.totalMs)} (requête ${ms(again.requestMs)}), ventes en base ensuite : ${afterReplay}`,
  );
  console.log(`stocks faux : ${wrong.length}`);
  const ok =
    first.totalMs < 10_000 &&
    recorded === `${SALES} ${SALES}` &&
    afterReplay === String(SALES) &&
    wrong.length === 0;
  console.log(ok ? 'objectif tenu (< 10 s, aucune vente doublée)' : 'OBJECTIF MANQUÉ');
  if (!ok) process.exitCode = 1;
} finally {
  await browser?.close();
  service?.child.kill('SIGTERM');
  await rm(dataDir, { recursive: true, force: true });
}
