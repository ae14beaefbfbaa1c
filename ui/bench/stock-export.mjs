// Stock export of 20 000 products in Debian's Chromium (headless): the time
// from the click on "Catalogue complet" to the file handed over as a
// download, then the file read back (byte-order mark, header, one line per
// product, CR LF). Serves the built interface (npm run build:standalone) and
// answers its API calls with a generated shop. Run: npm run bench:export
import { readFile } from 'node:fs/promises';

import { launchBenchChromium } from './bench-chromium.mjs';
import { COUNT, serveGeneratedShop, signInToGeneratedShop } from './generated-shop.mjs';

const shop = await serveGeneratedShop();
const { context, close } = await launchBenchChromium('tobaro-bench-', {
  viewport: { width: 1280, height: 800 },
  acceptDownloads: true,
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
  const runs = [];
  let file = '';
  for (let i = 0; i < 5; i++) {
    await page.locator('[data-test="export-menu"]').click();
    const item = page.getByRole('menuitem', { name: /Catalogue complet/ });
    const downloading = page.waitForEvent('download');
    const t0 = Date.now();
    await item.click();
    const download = await downloading;
    runs.push(Date.now() - t0);
    file = await readFile(await download.path(), 'utf8');
  }
  const lines = file.slice(1).split('\r\n');
  if (!file.startsWith('\uFEFF') || lines.length !== COUNT + 1 || /[^\r]\n/.test(file))
    throw new Error(`export incorrect: ${lines.length} lines`);
  runs.sort((a, b) => a - b);
  console.log(
    `Chromium ${context.browser()?.version() ?? ''} — export de ${COUNT} produits (${(file.length / 1024 / 1024).toFixed(1)} Mio)`,
  );
  console.log(
    `clic → fichier remis : médiane ${runs[2]} ms, min ${runs[0]} ms, max ${runs[4]} ms (5 exports)`,
  );
} finally {
  await close();
  shop.close();
}
