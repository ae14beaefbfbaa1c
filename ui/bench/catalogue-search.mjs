// Catalogue search with 20 000 products in Debian's Chromium (headless): the
// time from a keystroke in the search field to page 1 repainted. Serves the
// built interface (npm run build:standalone) and answers its API calls with
// a generated shop. Run: npm run bench:catalogue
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

const profile = await mkdtemp(join(tmpdir(), 'tobaro-bench-'));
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
  await page.goto(`http://127.0.0.1:${port}/#/produits/list`);
  await page.waitForFunction(() => document.querySelectorAll('[data-test="product-row"]').length === 10, undefined, { timeout: 120_000 });
  const pagerButtons = await page.locator('.pager button').count();
  if (pagerButtons < 5) throw new Error(`catalogue not fully loaded (${pagerButtons} pager buttons)`);

  // Types a word letter by letter, then clears it, timing each keystroke
  // from the input event to the first task after the next frame was drawn.
  const timings = await page.evaluate(async () => {
    const input = document.querySelector('[data-test="catalogue-search"]');
    const painted = () =>
      new Promise((done) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => done(performance.now());
          channel.port2.postMessage(0);
        }),
      );
    const out = [];
    for (const word of ['ciment', 'ref-0123', 'électricité', 'modèle 19']) {
      for (let i = 1; i <= word.length + 1; i++) {
        const text = i <= word.length ? word.slice(0, i) : '';
        const t0 = performance.now();
        input.value = text;
        input.dispatchEvent(new Event('input', { bubbles: true }));
        const t1 = await painted();
        const first = document.querySelector('[data-test="product-row"] a')?.textContent ?? '';
        out.push({ text, ms: t1 - t0, first });
        await new Promise((r) => setTimeout(r, 20));
      }
    }
    return out;
  });
  const ms = timings.map((t) => t.ms).sort((a, b) => a - b);
  const at = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
  const wrong = timings.filter((t) => t.text.startsWith('ciment') && t.text !== '' && !t.first.toLowerCase().startsWith(t.text));
  if (wrong.length > 0) throw new Error(`page 1 not filtered: ${JSON.stringify(wrong[0])}`);
  if (process.env.BENCH_VERBOSE) for (const t of timings) console.log(`${JSON.stringify(t.text)}: ${t.ms.toFixed(1)} ms`);
  console.log(`Chromium ${context.browser()?.version() ?? ''} — catalogue de ${COUNT} produits, ${timings.length} frappes`);
  console.log(`frappe → page 1 filtrée et repeinte : médiane ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${ms.at(-1).toFixed(1)} ms`);
} finally {
  await context.close();
  await rm(profile, { recursive: true, force: true });
  server.close();
}
