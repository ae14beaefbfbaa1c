// Barcode scan at the point of sale with 20 000 products in Debian's Chromium
// (headless): keys come less than 60 ms apart as a scanner sends them, then
// Enter; the time runs from Enter to the cart badge repainted with one more
// line. Serves the built interface (npm run build:standalone) and answers its
// API calls with a generated shop. Run: npm run bench:barcode
import { launchBenchChromium } from './bench-chromium.mjs';
import { COUNT, products, serveGeneratedShop, signInToGeneratedShop } from './generated-shop.mjs';

const shop = await serveGeneratedShop();
const { context, close } = await launchBenchChromium('tobaro-bench-scan-', {
  viewport: { width: 1280, height: 800 },
});
try {
  await signInToGeneratedShop(context);
  const page = await context.newPage();
  await page.goto(`${shop.baseUrl}/#/vente/create`);
  await page.waitForFunction(
    () => document.querySelectorAll('[data-test="pos-row"]').length === 10,
    undefined,
    { timeout: 120_000 },
  );
  const pagerButtons = await page.locator('.pager button').count();
  if (pagerButtons < 5)
    throw new Error(`catalogue not fully loaded (${pagerButtons} pager buttons)`);

  // Products in stock, spread over the list and mostly near its end, where
  // a linear look-up costs the most.
  const codes = [];
  for (let i = COUNT - 1; codes.length < 40 && i >= 0; i -= 487) {
    if (products[i].stock.quantite > 0) codes.push(products[i].reference);
  }

  const timings = await page.evaluate(async (codes) => {
    const badge = () =>
      Number(document.querySelector('[data-test="cart-count"]')?.textContent ?? 'NaN');
    const nextPaint = () =>
      new Promise((done) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => done(performance.now());
          channel.port2.postMessage(0);
        }),
      );
    const key = (k) =>
      window.dispatchEvent(
        new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }),
      );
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
      out.push({
        code,
        ms: t1 - t0,
        lines: badge(),
        ok: badge() === before + 1,
        gaps: gaps.join(','),
        toasts: [...document.querySelectorAll('.toast-message')]
          .map((t) => t.textContent)
          .join('|'),
      });
      await sleep(150);
    }
    return out;
  }, codes);
  const missed = timings.filter((t) => !t.ok);
  if (missed.length > 0)
    throw new Error(`scan did not reach the cart: ${JSON.stringify(missed[0])}`);
  const ms = timings.map((t) => t.ms).sort((a, b) => a - b);
  const at = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
  if (process.env.BENCH_VERBOSE)
    for (const t of timings) console.log(`${t.code}: ${t.ms.toFixed(1)} ms (${t.lines} lignes)`);
  console.log(
    `Chromium ${context.browser()?.version() ?? ''} — catalogue de ${COUNT} produits, ${timings.length} scans`,
  );
  console.log(
    `Entrée → panier repeint : médiane ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${ms.at(-1).toFixed(1)} ms (objectif < 30 ms)`,
  );
  if (at(0.95) >= 30) process.exitCode = 1;
} finally {
  await close();
  shop.close();
}
