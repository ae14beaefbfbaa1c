import { DestroyRef, Injectable, inject, signal } from '@angular/core';

import { StorageKeys, localStore } from '../../session/storage-keys';

export type ThemeMode = 'auto' | 'dark' | 'light';

const MODES: readonly ThemeMode[] = ['auto', 'dark', 'light'];

/** The stored mode; anything else (or nothing) is "auto". */
export function storedThemeMode(raw: string | null): ThemeMode {
  return MODES.includes(raw as ThemeMode) ? (raw as ThemeMode) : 'auto';
}

/** Whether the page looks dark: forced, or following the system in "auto". */
export function isDarkLook(mode: ThemeMode, systemDark: boolean): boolean {
  return mode === 'dark' || (mode === 'auto' && systemDark);
}

/**
 * The display mode: "auto" follows the system's dark-mode preference and
 * its changes; "dark" and "light" force the look. The mode marks the
 * document (class, data attribute and colour scheme).
 */
@Injectable({ providedIn: 'root' })
export class ThemeModeService {
  private readonly current = signal<ThemeMode>(
    storedThemeMode(localStore.get(StorageKeys.themeMode)),
  );
  private readonly query = globalThis.matchMedia?.('(prefers-color-scheme: dark)') ?? null;
  private readonly dark = signal(false);

  readonly mode = this.current.asReadonly();
  readonly isDark = this.dark.asReadonly();

  constructor() {
    const follow = () => this.apply();
    this.query?.addEventListener?.('change', follow);
    inject(DestroyRef).onDestroy(() => this.query?.removeEventListener?.('change', follow));
    this.apply();
  }

  setMode(mode: ThemeMode): void {
    localStore.set(StorageKeys.themeMode, mode);
    this.current.set(mode);
    this.apply();
  }

  private apply(): void {
    const dark = isDarkLook(this.current(), this.query?.matches ?? false);
    this.dark.set(dark);
    const root = globalThis.document?.documentElement;
    if (!root) return;
    root.classList.toggle('dark', dark);
    root.classList.toggle('light', !dark);
    root.setAttribute('data-theme', dark ? 'dark' : 'light');
    root.style.colorScheme = dark ? 'dark' : 'light';
  }
}
