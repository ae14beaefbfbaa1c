// IndexedDB write time of 1 000 queued sales, measured in Debian's Chromium
// (headless, on a fresh profile). Run: npm run bench:offline
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

import { launchBenchChromium } from './bench-chromium.mjs';

const entry = fileURLToPath(new URL('./queue-sales-page.ts', import.meta.url));
const bundle = await build({
  entryPoints: [entry],
  bundle: true,
  format: 'esm',
  target: 'es2022',
  write: false,
  logLevel: 'warning',
});
const script = bundle.outputFiles[0].text;

// IndexedDB needs a real origin: serve the page from the loopback.
const server = createServer((request, response) => {
  if (request.url === '/bench.js') {
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    response.end(script);
    return;
  }
  response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
  response.end(
    '<!doctype html><html><body><script type="module" src="/bench.js"></script></body></html>',
  );
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const { port } = server.address();

const { context, close } = await launchBenchChromium('tobaro-bench-');
try {
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForFunction(() => window.benchResult || window.benchError, undefined, {
    timeout: 300_000,
  });
  const { benchResult, benchError } = await page.evaluate(() => ({
    benchResult: window.benchResult,
    benchError: window.benchError,
  }));
  if (benchError) throw new Error(benchError);
  const r = benchResult;
  const ms = (n) => `${n.toFixed(1)} ms`;
  console.log(`Chromium ${context.browser()?.version() ?? ''} — IndexedDB tobaro_pos_offline`);
  console.log(
    `${r.sales} ventes en file (3 lignes, stock local baissé par ligne) : ${ms(r.writeMs)} (${ms(r.perSaleMs)} par vente)`,
  );
  console.log(
    `comptage des opérations en attente : ${ms(r.countMs)} ; lecture des ${r.sales} ventes : ${ms(r.readMs)} ; liste locale des produits : ${ms(r.productListMs)}`,
  );
} finally {
  await close();
  server.close();
}
