// The search dialog and the home screen on a big shop, end to end: Debian's
// Chromium (headless) runs the built interface (npm run build:standalone)
// against the real tobaro-server on the loopback, over a database of 20 000
// products, 5 000 customers and a few hundred sales of the day.
// Search: from the last keystroke to the results painted, less the 200 ms
// pause the dialog waits on purpose before it asks. Home: from the shell on
// screen to the figures and the chart painted.
// Run: npm run bench:search  (TOBARO_SERVER_BIN, TOBARO_WEB_DIR to override the paths)
import { execFile, spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { launchBenchChromium } from './bench-chromium.mjs';

const PRODUCTS = 20_000;
const CUSTOMERS = 5_000;
const SALES = 300;
const PAUSE_MS = 200;
const run = promisify(execFile);
const binary =
  process.env.TOBARO_SERVER_BIN ||
  fileURLToPath(new URL('../../build/bin/tobaro-server', import.meta.url));
const webRoot =
  process.env.TOBARO_WEB_DIR || fileURLToPath(new URL('../../build/web', import.meta.url));
const owner = {
  name: 'Banc Recherche',
  email: 'banc-recherche@example.ml',
  password: 'Banc-Recherche-2025!',
  nom: 'Grande Boutique du banc',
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

async function sql(database, query) {
  const { stdout } = await run('sqlite3', [database, query], { maxBuffer: 1 << 24 });
  return stdout.trim();
}

async function startService(dataDir) {
  const database = join(dataDir, 'db.sqlite');
  const storage = join(dataDir, 'storage');
  await run(binary, ['tobaro:init-standalone', '--database', database, '--storage', storage]);
  const port = await freePort();
  const baseUrl = `http://127.0.0.1:${port}`;
  const child = spawn(
    binary,
    ['serve', '--listen', `127.0.0.1:${port}`, '--database', database, '--storage', storage].concat(
      ['--web-root', webRoot],
    ),
    { stdio: 'ignore' },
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

/** The owner and the shop through the service's calls; one product and one customer as models. */
async function provision(baseUrl) {
  const { natures } = await json(await fetch(`${baseUrl}/api/setup/status`), 'setup/status');
  const nature = natures.find((n) => n.slug === 'default') ?? natures[0];
  await json(
    await fetch(`${baseUrl}/api/setup/owner`, {
      method: 'POST',
      headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
      body: JSON.stringify({ ...owner, nature_id: nature.id }),
    }),
    'setup/owner',
  );
  const { access_token: token, user } = await json(
    await fetch(`${baseUrl}/api/login`, {
      method: 'POST',
      headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: owner.email, password: owner.password }),
    }),
    'login',
  );
  const shops = await json(
    await fetch(`${baseUrl}/api/boutiques`, {
      headers: { Accept: 'application/json', Authorization: `Bearer ${token}` },
    }),
    'boutiques',
  );
  const shop = (Array.isArray(shops) ? shops : shops.data).find((s) => s.nom === owner.nom);
  const headers = {
    Accept: 'application/json',
    Authorization: `Bearer ${token}`,
    'X-Boutique-Id': String(shop.id),
  };
  const form = new FormData();
  for (const [k, v] of Object.entries({
    nom: 'Riz parfumé modèle 0',
    reference: 'REF-000000',
    quantite: 100000,
    prix_achat: 900,
    prix_vente: 1000,
    prix_detail: 1000,
  }))
    form.append(k, String(v));
  const created = await json(
    await fetch(`${baseUrl}/api/produits`, { method: 'POST', headers, body: form }),
    'POST produits',
  );
  const productId = created?.produit?.id ?? created?.id ?? created?.data?.id;
  await json(
    await fetch(`${baseUrl}/api/clients`, {
      method: 'POST',
      headers: { ...headers, 'Content-Type': 'application/json' },
      body: JSON.stringify({ id: null, nom: 'Awa Traoré 0', telephone: '70000000', adresse: '' }),
    }),
    'POST clients',
  );
  return { token, userId: user?.id ?? 1, shopId: shop.id, headers, productId };
}

/** Copies the model product and customer in bulk, then has the shop's search words rebuilt. */
async function grow(database, shopId) {
  const words = ['Riz', 'Huile', 'Sucre', 'Savon', 'Ciment', 'Câble', 'Pagne', 'Lait'];
  const names = ['Awa Traoré', 'Moussa Diarra', 'Fanta Koné', 'Seydou Keita', 'Koffi Mensah'];
  const cases = (list, column) =>
    `CASE ${column} % ${list.length} ${list.map((w, i) => `WHEN ${i} THEN '${w}'`).join(' ')} END`;
  await sql(
    database,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PRODUCTS - 1})
     INSERT INTO produits (boutique_id, categorie_id, nom, nom_cle, reference, reference_cle, description, prix_detail, prix_master, created_by)
     SELECT p.boutique_id, p.categorie_id, ${cases(words, 'i')} || ' modèle ' || i,
            lower(${cases(words, 'i')} || ' modèle ' || i), 'REF-' || substr('000000' || i, -6),
            lower('REF-' || substr('000000' || i, -6)), '', 100 * (i % 97 + 1), 0, p.created_by
       FROM n, produits p WHERE p.boutique_id = ${shopId};
     INSERT INTO stocks (produit_id, boutique_id, quantite_milliemes, prix_vente, prix_achat)
     SELECT id, boutique_id, ((id * 7) % 40 - 3) * 1000, prix_detail, prix_detail / 2
       FROM produits WHERE boutique_id = ${shopId} AND id NOT IN (SELECT produit_id FROM stocks);
     WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${CUSTOMERS - 1})
     INSERT INTO clients (boutique_id, nom, telephone, telephone_cle, adresse)
     SELECT ${shopId}, ${cases(names, 'i')} || ' ' || i, '7' || substr('0000000' || i, -7),
            '2237' || substr('0000000' || i, -7), 'Quartier ' || (i % 40) FROM n;
     UPDATE boutiques SET recherche_version = 0 WHERE id = ${shopId};`,
  );
}

async function recordSales(baseUrl, headers, productId) {
  const today = new Date().toISOString().slice(0, 19).replace('T', ' ');
  for (let i = 0; i < SALES; i++) {
    const body = {
      produits: [
        {
          produits: { id: productId },
          prix: 1000,
          surplus_unitaire: 0,
          remise_unitaire: 0,
          prix_vendu: 1000,
          quantite: 1,
          montant: 1000,
        },
      ],
      montant_total: 1000,
      date: today,
      remise: 0,
      surplus: 0,
      client_nom: 'ANONYME',
      client_numero: '',
      adresse: '',
      type_paiement: 'contant',
      moyen_paiement: 'especes',
      montant_recu: 1000,
      monnaie_rendue: 0,
      montant_avance: 0,
      is_proforma: false,
    };
    await json(
      await fetch(`${baseUrl}/api/ventes`, {
        method: 'POST',
        headers: { ...headers, 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      }),
      'POST ventes',
    );
  }
}

/**
 * Types `query` into the open dialog (one input event, as the last key of a
 * word) and waits in the page until `expected` is in the results and a frame
 * has been painted. The request's own timing comes from the resource entry.
 */
function timedSearch(page, query, expected) {
  return page.evaluate(
    async ({ query, expected }) => {
      const dialog = document.querySelector('app-global-search');
      const field = dialog.querySelector('input[type="search"]');
      // The spinner shows while the query is out: results count only once it has come and gone.
      let asked = false;
      const shown = () =>
        asked &&
        (dialog.querySelector('[data-test="search-results"]')?.textContent ?? '').includes(
          expected,
        ) &&
        !dialog.querySelector('.spinner');
      const t0 = performance.now();
      // The view changes are watched as they happen; the paint is the frame after.
      const drawn = new Promise((done, fail) => {
        const timeout = setTimeout(() => fail(new Error(`no "${expected}" for ${query}`)), 20_000);
        const observer = new MutationObserver(() => {
          if (dialog.querySelector('.spinner')) asked = true;
          if (!shown()) return;
          observer.disconnect();
          clearTimeout(timeout);
          done(performance.now());
        });
        observer.observe(dialog, { subtree: true, childList: true, characterData: true });
      });
      field.value = query;
      field.dispatchEvent(new Event('input'));
      const inDom = await drawn;
      await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
      const painted = performance.now();
      const entry = performance
        .getEntriesByType('resource')
        .filter((e) => e.name.includes('/api/global-search?') && e.startTime >= t0)
        .at(-1);
      return {
        total: painted - t0,
        dom: inDom - t0,
        request: entry ? entry.responseEnd - entry.startTime : null,
        afterAnswer: entry ? inDom - entry.responseEnd : null,
      };
    },
    { query, expected },
  );
}

const dataDir = await mkdtemp(join(tmpdir(), 'tobaro-bench-search-'));
let service;
let browser;
try {
  service = await startService(dataDir);
  const { token, userId, shopId, headers, productId } = await provision(service.baseUrl);
  await grow(service.database, shopId);
  await recordSales(service.baseUrl, headers, productId);
  // The first search rebuilds the shop's words; it is not what a cashier waits for each time.
  const t = performance.now();
  await json(
    await fetch(`${service.baseUrl}/api/global-search?q=riz`, { headers }),
    'global-search',
  );
  const reindexMs = performance.now() - t;

  browser = await launchBenchChromium('tobaro-bench-', { viewport: { width: 1280, height: 800 } });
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

  // Home: from the shell on screen to the figures and the chart painted.
  const homes = [];
  for (let round = 0; round < 5; round++) {
    await page.goto('about:blank');
    await page.goto(`${service.baseUrl}/#/accueil`, { waitUntil: 'commit' });
    homes.push(
      await page.evaluate(async () => {
        const until = (test) =>
          new Promise((done) => {
            const check = () => (test() ? done(performance.now()) : requestAnimationFrame(check));
            check();
          });
        const shell = await until(() => document.querySelector('app-side-menu'));
        const painted = await until(() => {
          const turnover = document.querySelector('[data-test="turnover"]');
          const canvas = document.querySelector('[data-test="activity-chart"]');
          return turnover?.textContent?.includes('300 000') && canvas && canvas.width > 0;
        });
        await new Promise((done) => requestAnimationFrame(done));
        return { shell, dashboard: performance.now() - shell, painted: painted - shell };
      }),
    );
  }

  await page.keyboard.press('Control+k');
  await page.waitForSelector('app-global-search input[type="search"]');
  await page.fill('app-global-search input[type="search"]', 'x');
  const queries = [
    ['riz', 'Produits avec Stock'],
    ['#ciment modèle 12', 'Ciment modèle 12'],
    ['@awa', 'Awa Traoré'],
    ['@70000012', 'Fanta Koné 12'],
    ['sucre modèle 1994', 'Sucre modèle 1994'],
    ['zzzz', 'Aucun résultat trouvé pour « zzzz »'],
  ];
  const rows = [];
  for (let round = 0; round < 3; round++) {
    for (const [q, expected] of queries) {
      // "Effacer" first: an empty field and no filter, so that each query starts afresh.
      await page.click('app-global-search button[title="Effacer"]');
      await page.waitForFunction(() =>
        document
          .querySelector('[data-test="search-results"]')
          ?.textContent?.includes('Aucun résultat trouvé pour «  »'),
      );
      rows.push({ q, ...(await timedSearch(page, q, expected)) });
    }
  }

  const ms = (n) => (n === null ? '-' : `${n.toFixed(0)} ms`);
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  console.log(
    `Chromium ${browser.context.browser()?.version() ?? ''} — tobaro-server, ${PRODUCTS} produits, ${CUSTOMERS} clients, ${SALES} ventes du jour`,
  );
  console.log(`première recherche (mots de la boutique reconstruits) : ${ms(reindexMs)}`);
  console.log(
    `accueil peint après le shell : médiane ${ms(median(homes.map((h) => h.dashboard)))} (${homes.map((h) => ms(h.dashboard)).join(', ')})`,
  );
  for (const [q] of queries) {
    const mine = rows.filter((r) => r.q === q);
    const beyondPause = median(mine.map((r) => r.total - PAUSE_MS));
    console.log(
      `« ${q} » : frappe → résultats peints ${ms(median(mine.map((r) => r.total)))} dont pause ${PAUSE_MS} ms ; au-delà de la pause ${ms(beyondPause)} (requête ${ms(median(mine.map((r) => r.request ?? 0)))}, réponse → vue ${ms(median(mine.map((r) => r.afterAnswer ?? 0)))}, vue → image ${ms(median(mine.map((r) => r.total - r.dom)))})`,
    );
  }
  const worstSearch = Math.max(
    ...queries.map(([q]) => median(rows.filter((r) => r.q === q).map((r) => r.total - PAUSE_MS))),
  );
  const worstHome = median(homes.map((h) => h.dashboard));
  const ok = worstSearch < 80 && worstHome < 1000;
  console.log(
    ok ? 'objectif tenu (recherche < 80 ms au-delà de la pause, accueil < 1 s)' : 'OBJECTIF MANQUÉ',
  );
  if (!ok) process.exitCode = 1;
} finally {
  await browser?.close();
  service?.child.kill('SIGTERM');
  await rm(dataDir, { recursive: true, force: true });
}
