// The credit list with 10 000 credit files in Debian's Chromium (headless):
// the time from opening the screen to its first page drawn, and from a
// keystroke in its search to page 1 repainted. Serves the built interface
// (npm run build:standalone) and answers /api/credits with generated files.
// Run: npm run bench:credits
import { launchBenchChromium } from './bench-chromium.mjs';
import { serveGeneratedShop, signInToGeneratedShop } from './generated-shop.mjs';

const FILES = 10_000;
const names = ['Awa Traoré', 'Moussa Diarra', 'Koffi Mensah', 'Fanta Koné', 'Seydou Keita'];
const credits = Array.from({ length: FILES }, (_, i) => {
  const total = 1000 * ((i % 50) + 1);
  const advance = Math.floor(total / 4);
  return {
    id: FILES - i,
    date_vente: new Date(Date.UTC(2026, 0, 1) + i * 3_600_000).toISOString(),
    client: {
      nom: `${names[i % names.length]} ${i}`,
      telephone: `70${String(i).padStart(6, '0')}`,
    },
    montant_total: total,
    montant_avance: advance,
    montant_restant: total - advance,
  };
});

const shop = await serveGeneratedShop({ '/api/credits': JSON.stringify(credits) });
const { context, close } = await launchBenchChromium('tobaro-bench-', {
  viewport: { width: 1280, height: 800 },
});
try {
  await signInToGeneratedShop(context);
  const page = await context.newPage();
  await page.goto(`${shop.baseUrl}/#/accueil`);
  await page.waitForSelector('app-side-menu', { timeout: 60_000 });

  const opens = [];
  for (let round = 0; round < 5; round++) {
    await page.evaluate(() => (location.hash = '#/accueil'));
    await page.waitForFunction(() => !document.querySelector('[data-screen="app-credit-list"]'));
    const ms = await page.evaluate(async () => {
      const t0 = performance.now();
      location.hash = '#/credits/list';
      await new Promise((done) => {
        const check = () =>
          document.querySelectorAll('[data-test="credit-row"]').length === 10
            ? requestAnimationFrame(() => done(undefined))
            : setTimeout(check, 2);
        check();
      });
      return performance.now() - t0;
    });
    opens.push(ms);
  }
  // What the network and the parsing alone take, for comparison with the opening.
  const fetches = [];
  for (let round = 0; round < 5; round++) {
    fetches.push(
      await page.evaluate(async () => {
        const t0 = performance.now();
        await (await fetch('/api/credits')).json();
        return performance.now() - t0;
      }),
    );
  }
  const count = await page.locator('[data-test="credit-count"]').innerText();
  if (!count.includes(`${FILES} dossiers`)) throw new Error(`list not whole: ${count}`);

  const keys = await page.evaluate(async () => {
    const input = document.querySelector('input[type="search"]');
    const painted = () =>
      new Promise((done) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => done(performance.now());
          channel.port2.postMessage(0);
        }),
      );
    const out = [];
    for (const word of ['moussa', '7000', 'koffi 12']) {
      for (let i = 1; i <= word.length + 1; i++) {
        const t0 = performance.now();
        input.value = i <= word.length ? word.slice(0, i) : '';
        input.dispatchEvent(new Event('input', { bubbles: true }));
        out.push((await painted()) - t0);
        await new Promise((r) => setTimeout(r, 20));
      }
    }
    return out;
  });
  const sorted = (xs) => [...xs].sort((a, b) => a - b);
  const at = (xs, q) => sorted(xs)[Math.min(xs.length - 1, Math.floor(q * xs.length))];
  console.log(`Chromium ${context.browser()?.version() ?? ''} — ${FILES} dossiers de crédit`);
  console.log(
    `ouverture de la liste → page 1 dessinée : médiane ${at(opens, 0.5).toFixed(1)} ms, max ${sorted(opens).at(-1).toFixed(1)} ms (${opens.length} ouvertures)`,
  );
  console.log(
    `lecture et analyse de la réponse seules : médiane ${at(fetches, 0.5).toFixed(1)} ms`,
  );
  console.log(
    `frappe → page 1 filtrée et repeinte : médiane ${at(keys, 0.5).toFixed(1)} ms, p95 ${at(keys, 0.95).toFixed(1)} ms (${keys.length} frappes)`,
  );
} finally {
  await close();
  shop.close();
}
