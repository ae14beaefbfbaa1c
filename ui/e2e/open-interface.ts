import type { Page } from 'playwright-core';

import { openBrowser, type Browser } from './browser';
import type { FreshService } from './fresh-service';

/** Headless Chromium with the interface the service serves loaded in one page. */
export async function openInterface(
  baseUrl: string,
  options: { colorScheme?: 'light' | 'dark' } = {},
): Promise<{ browser: Browser; page: Page }> {
  const browser = await openBrowser();
  try {
    const page = await browser.context.newPage();
    if (options.colorScheme) await page.emulateMedia({ colorScheme: options.colorScheme });
    await page.goto(`${baseUrl}/`, { waitUntil: 'load' });
    return { browser, page };
  } catch (err) {
    await browser.close();
    throw err;
  }
}

/** Closes the browser, then stops the service, whatever a failed setup left undefined. */
export async function closeInterface(
  browser: Browser | undefined,
  service: FreshService | undefined,
): Promise<void> {
  try {
    await browser?.close();
  } finally {
    await service?.stop();
  }
}
