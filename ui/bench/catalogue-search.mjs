// Catalogue search with 20 000 products in Debian's Chromium (headless): the
// time from a keystroke in the search field to page 1 repainted. Serves the
// built interface (npm run build:standalone) and answers its API calls with
// a generated shop. Run: npm run bench:catalogue
import { launchBenchChromium } from './bench-chromium.mjs';
import { COUNT, serveGeneratedShop, signInToGeneratedShop } from './generated-shop.mjs';

const shop = await serveGeneratedShop();
const { context, close } = await launchBenchChromium('tobaro-bench-', {
  viewport: { width: 1280, height: 800 },
});
try {
  await signInToGeneratedShop(context);
  const page = await context.newPage();
  await page.goto(`${shop.baseUrl}/#/produits/list`);
  await page.waitForFunction(
    () => document.querySelectorAll('[data-test="product-row"]').length === 10,
    undefined,
    { timeout: 120_000 },
  );
  const pagerButtons = await page.locator('.pager button').count();
  if (pagerButtons < 5)
    throw new Error(`catalogue not fully loaded (${pagerButtons} pager buttons)`);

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
  const wrong = timings.filter(
    (t) =>
      t.text.startsWith('ciment') && t.text !== '' && !t.first.toLowerCase().startsWith(t.text),
  );
  if (wrong.length > 0) throw new Error(`page 1 not filtered: ${JSON.stringify(wrong[0])}`);
  if (process.env.BENCH_VERBOSE)
    for (const t of timings) console.log(`${JSON.stringify(t.text)}: ${t.ms.toFixed(1)} ms`);
  console.log(
    `Chromium ${context.browser()?.version() ?? ''} — catalogue de ${COUNT} produits, ${timings.length} frappes`,
  );
  console.log(
    `frappe → page 1 filtrée et repeinte : médiane ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${ms.at(-1).toFixed(1)} ms`,
  );
} finally {
  await close();
  shop.close();
}
