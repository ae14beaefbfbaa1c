import { TestBed } from '@angular/core/testing';

import { isDarkLook, storedThemeMode, ThemeModeService } from './theme-mode.service';

describe('theme mode', () => {
  it.each([
    ['auto', false, false],
    ['auto', true, true],
    ['dark', false, true],
    ['light', true, false],
  ] as const)('%s with a dark system %s looks dark: %s', (mode, system, dark) => {
    expect(isDarkLook(mode, system)).toBe(dark);
  });

  it.each([
    [null, 'auto'],
    ['dark', 'dark'],
    ['sombre', 'auto'],
  ])('stored %j reads as %s', (raw, mode) => {
    expect(storedThemeMode(raw)).toBe(mode);
  });

  describe('service', () => {
    let systemDark: boolean;
    let listener: (() => void) | null;

    beforeEach(() => {
      localStorage.clear();
      systemDark = true;
      listener = null;
      // The test page has no media queries of its own.
      window.matchMedia = vi.fn(
        () =>
          ({
            get matches() {
              return systemDark;
            },
            addEventListener: (_: string, fn: () => void) => (listener = fn),
            removeEventListener: () => undefined,
          }) as unknown as MediaQueryList,
      );
    });

    afterEach(() => delete (window as Partial<Window>).matchMedia);

    function look(): [boolean, string | null, string] {
      const root = document.documentElement;
      return [
        root.classList.contains('dark'),
        root.getAttribute('data-theme'),
        root.style.colorScheme,
      ];
    }

    it('follows the system in auto, forces a chosen mode and stores it', () => {
      const theme = TestBed.inject(ThemeModeService);
      expect(theme.mode()).toBe('auto');
      expect(look()).toEqual([true, 'dark', 'dark']);
      systemDark = false;
      listener?.();
      expect(look()).toEqual([false, 'light', 'light']);

      theme.setMode('dark');
      expect(localStorage.getItem('tb_theme_mode')).toBe('dark');
      listener?.();
      expect(look()).toEqual([true, 'dark', 'dark']);
    });

    it('applies the stored mode at start', () => {
      localStorage.setItem('tb_theme_mode', 'light');
      expect(TestBed.inject(ThemeModeService).mode()).toBe('light');
      expect(look()).toEqual([false, 'light', 'light']);
    });
  });
});
