// Sales history search with 50 000 recorded sales in Debian's Chromium
// (headless): the time from a keystroke in "Recherche Globale" to page 1
// repainted, the period opened to every day so each keystroke scans the
// whole list. Serves the built interface (npm run build:standalone) and
// answers its API calls with a generated shop. Run: npm run bench:history
import { launchBenchChromium } from './bench-chromium.mjs';
import { products, serveGeneratedShop, signInToGeneratedShop } from './generated-shop.mjs';

const SALES = 50_000;
const sellers = ['Moussa Diallo', 'Awa Traoré', 'Fatou Koné', 'Ibrahim Ouédraogo', 'Kadi Bamba'];
const clients = ['ANONYME', 'Aminata Sow', 'Boubacar Cissé', 'Mariam Keïta', 'Seydou Camara'];
const methods = ['especes', 'wave', 'orange_money', 'moov_money', 'carte', 'credit'];
const pad = (n) => String(n).padStart(2, '0');
const now = Date.now();
const sales = Array.from({ length: SALES }, (_, i) => {
  // Newest first, about three hundred days back, some nine minutes apart.
  const d = new Date(now - i * 516_000);
  const lines = Array.from({ length: 1 + (i % 4) }, (_, k) => {
    const p = products[(i * 7 + k * 131) % products.length];
    return {
      id: i * 4 + k,
      produit_id: p.id,
      produit: { nom: p.nom, image: null },
      quantite: 1 + ((i + k) % 3),
      prix_unitaire: p.prix_vente,
      prix_base: p.prix_vente,
      remise: 0,
      surplus: 0,
      surplus_unitaire: 0,
    };
  });
  const moyen = methods[i % methods.length];
  return {
    id: SALES - i,
    date_vente: `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:00`,
    user: { name: sellers[i % sellers.length] },
    client_nom: `${clients[i % clients.length]} ${i % 97}`,
    client: { nom: clients[i % clients.length], telephone: '' },
    montant_total: lines.reduce((s, l) => s + l.prix_unitaire * l.quantite, 0),
    remise: 0,
    surplus: 0,
    statut: moyen === 'credit' ? 'credit' : 'payee',
    type_paiement: moyen === 'credit' ? 'credit' : 'contant',
    moyen_paiement: moyen,
    detail_ventes: lines,
  };
});

const shop = await serveGeneratedShop({
  '/api/historique': JSON.stringify(sales),
  '/api/anneeVente': JSON.stringify([{ id: 1, annee: new Date().getFullYear() }]),
});
const { context, close } = await launchBenchChromium('tobaro-bench-', {
  viewport: { width: 1280, height: 800 },
});
try {
  await signInToGeneratedShop(context);
  const page = await context.newPage();
  await page.goto(`${shop.baseUrl}/#/ventes/historique`);
  await page.waitForFunction(
    () => document.querySelectorAll('[data-test="history-row"]').length > 0,
    undefined,
    { timeout: 120_000 },
  );
  const loadMs = await page.evaluate(() => performance.now());
  // "Actualiser": the service's answer read, kept for offline use, merged, parsed and
  // indexed; measured from the click to the end of the last long task after the answer,
  // once the page has been quiet for 3 s.
  const answered = page.waitForResponse((r) => r.url().endsWith('/api/historique'), {
    timeout: 120_000,
  });
  await page.evaluate(() => {
    window.benchLastTask = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries())
        window.benchLastTask = Math.max(window.benchLastTask, e.startTime + e.duration);
    }).observe({ type: 'longtask' });
    window.benchClick = performance.now();
    document.querySelector('app-historique [data-test="refresh"]').click();
  });
  await answered;
  const refreshMs = await page.evaluate(async () => {
    let seen = -1;
    let quietSince = performance.now();
    // Quiet for 3 s: the keystrokes below must not share the main thread with the load.
    while (performance.now() - quietSince < 3000) {
      await new Promise((r) => setTimeout(r, 50));
      if (window.benchLastTask !== seen) {
        seen = window.benchLastTask;
        quietSince = performance.now();
      }
    }
    return Math.max(0, window.benchLastTask - window.benchClick);
  });
  const timings = await page.evaluate(async () => {
    const painted = () =>
      new Promise((done) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => done(performance.now());
          channel.port2.postMessage(0);
        }),
      );
    // Every day: the whole list is a candidate at each keystroke.
    for (const sel of ['[data-test="from"]', '[data-test="to"]']) {
      const field = document.querySelector(`app-historique ${sel}`);
      field.value = '';
      field.dispatchEvent(new Event('change', { bubbles: true }));
    }
    await painted();
    const input = document.querySelector('app-historique [data-test="search"]');
    const out = [];
    for (const word of ['ciment', 'awa traoré', '4217', 'keïta 12', 'zzz']) {
      for (let i = 1; i <= word.length + 1; i++) {
        const text = i <= word.length ? word.slice(0, i) : '';
        const t0 = performance.now();
        input.value = text;
        input.dispatchEvent(new Event('input', { bubbles: true }));
        const t1 = await painted();
        const rows = document.querySelectorAll('[data-test="history-row"]').length;
        out.push({ text, ms: t1 - t0, rows });
        await new Promise((r) => setTimeout(r, 20));
      }
    }
    return out;
  });
  const unfiltered = timings.filter((t) => t.text === '' && t.rows !== 10);
  if (unfiltered.length > 0)
    throw new Error(`list not shown whole: ${JSON.stringify(unfiltered[0])}`);
  const none = timings.find((t) => t.text === 'zzz');
  if (!none || none.rows !== 0) throw new Error(`search not applied: ${JSON.stringify(none)}`);
  const ms = timings.map((t) => t.ms).sort((a, b) => a - b);
  const at = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
  if (process.env.BENCH_VERBOSE)
    for (const t of timings)
      console.log(`${JSON.stringify(t.text)}: ${t.ms.toFixed(1)} ms (${t.rows})`);
  console.log(
    `Chromium ${context.browser()?.version() ?? ''} — historique de ${SALES} ventes, ${timings.length} frappes`,
  );
  console.log(
    `ouverture jusqu'à la première ligne : ${loadMs.toFixed(0)} ms ; « Actualiser » : ${refreshMs.toFixed(0)} ms`,
  );
  console.log(
    `frappe → page 1 filtrée et repeinte : médiane ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${ms.at(-1).toFixed(1)} ms`,
  );
} finally {
  await close();
  shop.close();
}
