import type { Page } from 'playwright-core';

/** The address part after "#", the router's path. */
export function routePath(page: Page): Promise<string> {
  return page.evaluate(() => location.hash.replace(/^#/, '') || '/');
}

/** Waits until the router shows `path`. */
export async function waitForRoute(page: Page, path: string, timeout = 10_000): Promise<void> {
  await expect.poll(() => routePath(page), { timeout }).toBe(path);
}

export function stored(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key);
}

/** Texts of the toasts on screen now. */
export function toastTexts(page: Page): Promise<string[]> {
  return page
    .locator('.toast-message')
    .allTextContents()
    .then((texts) => texts.map((t) => t.trim()));
}

/** Waits until a toast with this exact text shows. */
export async function waitForToast(page: Page, text: string, timeout = 10_000): Promise<void> {
  await expect.poll(() => toastTexts(page), { timeout }).toContain(text);
}

/** Signs in through the login screen. */
export async function signIn(page: Page, email: string, password: string): Promise<void> {
  await page.locator('#login-email').waitFor({ timeout: 10_000 });
  await page.fill('#login-email', email);
  await page.fill('#login-password', password);
  await page.getByRole('button', { name: 'Se connecter' }).click();
}

/** The component name of the placeholder screen on show, if any. */
export function shownScreen(page: Page): Promise<string | null> {
  return page.locator('[data-screen]').first().getAttribute('data-screen', { timeout: 10_000 });
}

/** A style variable of the page's root (the shop theme). */
export function themeVariable(page: Page, name: string): Promise<string> {
  return page.evaluate(
    (n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(),
    name,
  );
}

/** Signs out through the shell's profile menu. */
export async function signOutFromShell(page: Page): Promise<void> {
  await page.locator('[data-test="profile"]').click();
  await page.getByRole('menuitem', { name: 'Déconnexion' }).click();
}

/** Where a side-menu entry leads, by its label (its group is opened first when given). */
export async function sideMenuTarget(
  page: Page,
  label: string,
  group?: string,
): Promise<string | null> {
  if (group) {
    const button = page.locator('app-side-menu .group-button', { hasText: group });
    if ((await button.getAttribute('aria-expanded')) !== 'true') await button.click();
  }
  return page.locator('app-side-menu a.nav-item', { hasText: label }).first().getAttribute('href');
}
