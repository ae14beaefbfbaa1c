import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { openBrowser, type Browser } from './browser';
import { startFreshService, type FreshService } from './fresh-service';

const resultsDir = fileURLToPath(new URL('../test-results', import.meta.url));

// The public web-font service is unreachable here (and often for users):
// failures to reach it are expected, anything else is a fault.
const webFontHosts = /fonts\.(googleapis|gstatic)\.com/;

let service: FreshService;
let baseUrl: string;

beforeAll(async () => {
  service = await startFreshService();
  baseUrl = service.baseUrl;
});

afterAll(async () => {
  await service?.stop();
});

describe('start page served by the service', () => {
  let browser: Browser;
  let page: Page;
  const problems: string[] = [];

  beforeAll(async () => {
    browser = await openBrowser();
    page = await browser.context.newPage();
    page.on('console', (message) => {
      if (message.type() !== 'error') return;
      if (webFontHosts.test(message.location().url) || webFontHosts.test(message.text())) return;
      problems.push(`console: ${message.text()} (${message.location().url})`);
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) => {
      // ERR_ABORTED is the page cancelling its own request (an unsubscribed
      // call aborts its fetch), not a failure to reach anything.
      const aborted = request.failure()?.errorText === 'net::ERR_ABORTED';
      if (!webFontHosts.test(request.url()) && !aborted) {
        problems.push(`request failed: ${request.url()} ${request.failure()?.errorText ?? ''}`);
      }
    });
    page.on('response', (response) => {
      if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
    });
    await page.goto(`${baseUrl}/`, { waitUntil: 'load' });
  });

  afterAll(async () => {
    await browser?.close();
  });

  it('declares the French page, its title, description, base and icon', async () => {
    const head = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      title: document.title,
      description: document.querySelector('meta[name="description"]')?.getAttribute('content'),
      base: document.querySelector('base')?.getAttribute('href'),
      icon: document.querySelector('link[rel="icon"]')?.getAttribute('href'),
      // The toast layer adds its own container once it starts; the page itself holds only app-root.
      bodyChildren: [...document.body.children]
        .filter((el) => !el.classList.contains('overlay-container'))
        .map((el) => el.tagName.toLowerCase())
        .filter((tag) => tag !== 'script' && tag !== 'link'),
      modules: [...document.querySelectorAll('script[src]')].map((s) => s.getAttribute('type')),
    }));
    expect(head).toEqual({
      lang: 'fr',
      title: 'Tobaro',
      description: 'Tobaro — Logiciel de gestion de boutique professionnel',
      base: './',
      icon: 'icon.ico',
      bodyChildren: ['app-root'],
      modules: ['module', 'module'],
    });
    const icon = await page.request.get(`${baseUrl}/icon.ico`);
    expect(icon.status()).toBe(200);
    expect((await icon.body()).subarray(0, 4)).toEqual(Buffer.from([0, 0, 1, 0]));
  });

  it('opens on the login screen, in colour, and takes a screenshot', async () => {
    const title = page.locator('app-login .brand-name');
    await expect.poll(() => title.textContent(), { timeout: 10_000 }).toBe('Tobaro');
    await expect.poll(() => page.evaluate(() => location.hash)).toBe('#/login');
    expect(await page.locator('app-login .login-footer').innerText()).toContain(
      'Système Commercial & Comptable Intégré',
    );
    const colour = await title.evaluate((el) => getComputedStyle(el).color);
    const [r, g, b] = colour.match(/\d+/g)!.map(Number);
    expect(Math.max(r, g, b) - Math.min(r, g, b), `title colour ${colour}`).toBeGreaterThan(60);

    await mkdir(resultsDir, { recursive: true });
    const shot = await page.screenshot({ path: join(resultsDir, 'start-page.png') });
    expect(shot.length).toBeGreaterThan(5_000);
  });

  it('loads the shipped fonts from the local font sheet', async () => {
    const loaded = await page.evaluate(async () => {
      const faces = [
        '300 16px Roboto',
        '400 16px Roboto',
        '500 16px Roboto',
        '24px "Material Icons"',
      ];
      const results: Record<string, number> = {};
      for (const face of faces) results[face] = (await document.fonts.load(face)).length;
      return results;
    });
    expect(loaded).toEqual({
      '300 16px Roboto': 1,
      '400 16px Roboto': 1,
      '500 16px Roboto': 1,
      '24px "Material Icons"': 1,
    });
  });

  it('logs no error other than the unreachable web-font service', () => {
    expect(problems).toEqual([]);
  });
});

describe('start page with a web-font service that never answers', () => {
  it('still reaches the load event and paints the start screen', async () => {
    const browser = await openBrowser();
    try {
      const page = await browser.context.newPage();
      // Hold every request to the font service open: it is never answered.
      await page.route(webFontHosts, () => undefined);
      const started = Date.now();
      await page.goto(`${baseUrl}/`, { waitUntil: 'load', timeout: 10_000 });
      await expect
        .poll(() => page.locator('app-login .brand-name').textContent(), { timeout: 10_000 })
        .toBe('Tobaro');
      expect(Date.now() - started).toBeLessThan(10_000);
    } finally {
      await browser.close();
    }
  });
});
