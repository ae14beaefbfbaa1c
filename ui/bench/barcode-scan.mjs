// Barcode scan at the point of sale with 20 000 products in Debian's Chromium
// (headless): keys come less than 60 ms apart as a scanner sends them, then
// Enter; the time runs from Enter to the cart badge repainted with one more
// line. Serves the built interface (npm run build:standalone) and answers its
// API calls with a generated shop. Run: npm run bench:barcode
import { readFile } from 'node:fs/promises';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const COUNT = 20_000;
const webRoot = fileURLToPath(new URL(process.env.TOBARO_WEB_DIR || '../../build/web/', import.meta.url));
const words = ['Ciment', 'Tuyau', 'Savon', 'Huile', 'Riz', 'Câble', 'Peinture', 'Vis', 'Clou', 'Sucre', 'Lait', 'Ampoule'];
const categories = ['Général', 'Plomberie', 'Électricité', 'Épicerie', 'Droguerie'].map((nom, i) => ({ id: i + 1, nom }));
const products = Array.from({ length: COUNT }, (_, i) => {
  const categorie = categories[i % categories.length];
  const q = (i * 7) % 40 - 3;
  const price = 100 * ((i % 97) + 1);
  return {
    id: i + 1,
    boutique_id: 1,
    nom: `${words[i % words.length]} modèle ${i}`,
    reference: `REF-${String(i).padStart(6, '0')}`,
    description: '',
    categorie_id: categorie.id,
    categorie,
    prix_vente: price,
    prix_achat: Math.round(price * 0.7),
    prix_detail: price,
    prix_master: 0,
    quantite: q,
    image: null,
    stock: { id: i + 1, produit_id: i + 1, boutique_id: 1, quantite: q, prix_vente: price, prix_achat: Math.round(price * 0.7) },
  };
});
const catalogue = JSON.stringify(products);

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.ico': 'image/x-icon' };
function api(path) {
  if (path === '/api/produits') return catalogue;
  if (path === '/api/categories') return JSON.stringify(categories);
  if (path.includes('check-status')) return JSON.stringify({ is_active: true, boutique_active: true });
  if (path === '/api/boutiques/1') return JSON.stringify({ id: 1, nom: 'Banc d’essai', nature: { id: 1, slug: 'default', name: 'Commerce général', config: {} } });
  if (path === '/api/stocks/valuation') return JSON.stringify({ total_quantite_physique: 0, total_articles_distincts: COUNT, total_valeur_vente: 0, articles_en_rupture: 0, articles_stock_faible: 0 });
  return '[]';
}
const server = createServer(async (request, response) => {
  const path = new URL(request.url, 'http://x').pathname;
  if (path.startsWith('/api/')) {
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(api(path));
    return;
  }
  const file = normalize(join(webRoot, path === '/' ? 'index.html' : path));
  try {
    const body = await readFile(file.startsWith(webRoot) ? file : join(webRoot, 'index.html'));
    response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const { port } = server.address();

const profile = await mkdtemp(join(tmpdir(), 'tobaro-bench-scan-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM_BIN || '/usr/bin/chromium',
  headless: true,
  viewport: { width: 1280, height: 800 },
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  await context.addInitScript(() => {
    const session = { access_token: 'banc', user_id: '1', user_role: 'admin', user_permissions: '{}', boutique_id: '1', boutique_nom: 'Banc' };
    for (const [k, v] of Object.entries(session)) localStorage.setItem(k, v);
  });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${port}/#/vente/create`);
  await page.waitForFunction(() => document.querySelectorAll('[data-test="pos-row"]').length === 10, undefined, { timeout: 120_000 });
  const pagerButtons = await page.locator('.pager button').count();
  if (pagerButtons < 5) throw new Error(`catalogue not fully loaded (${pagerButtons} pager buttons)`);

  // Products in stock, spread over the list and mostly near its end, where
  // a linear look-up costs the most.
  const codes = [];
  for (let i = COUNT - 1; codes.length < 40 && i >= 0; i -= 487) {
    if (products[i].stock.quantite > 0) codes.push(products[i].reference);
  }

  const timings = await page.evaluate(async (codes) => {
    const badge = () => Number(document.querySelector('[data-test="cart-count"]')?.textContent ?? 'NaN');
    const nextPaint = () =>
      new Promise((done) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => done(performance.now());
          channel.port2.postMessage(0);
        }),
      );
    const key = (k) => window.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const out = [];
    for (const code of codes) {
      const before = badge();
      const gaps = [];
      let last = performance.now();
      for (const ch of code) {
        key(ch);
        await sleep(8);
        gaps.push(Math.round(performance.now() - last));
        last = performance.now();
      }
      const t0 = performance.now();
      key('Enter');
      let t1 = await nextPaint();
      for (let frames = 0; badge() !== before + 1 && frames < 60; frames++) t1 = await nextPaint();
      out.push({ code, ms: t1 - t0, lines: badge(), ok: badge() === before + 1, gaps: gaps.join(','), toasts: [...document.querySelectorAll('.toast-message')].map((t) => t.textContent).join('|') });
      await sleep(150);
    }
    return out;
  }, codes);
  const missed = timings.filter((t) => !t.ok);
  if (missed.length > 0) throw new Error(`scan did not reach the cart: ${JSON.stringify(missed[0])}`);
  const ms = timings.map((t) => t.ms).sort((a, b) => a - b);
  const at = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
  if (process.env.BENCH_VERBOSE) for (const t of timings) console.log(`${t.code}: ${t.ms.toFixed(1)} ms (${t.lines} lignes)`);
  console.log(`Chromium ${context.browser()?.version() ?? ''} — catalogue de ${COUNT} produits, ${timings.length} scans`);
  console.log(`Entrée → panier repeint : médiane ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${ms.at(-1).toFixed(1)} ms (objectif < 30 ms)`);
  if (at(0.95) >= 30) process.exitCode = 1;
} finally {
  await context.close();
  await rm(profile, { recursive: true, force: true });
  server.close();
}
