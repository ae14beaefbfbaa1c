/** The seven colours a nature draws its default product picture with. */
export interface NaturePalette {
  readonly primaryLight: string;
  readonly primaryDark: string;
  readonly bgLight: string;
  readonly bgDark: string;
  readonly shadow: string;
  /** Also the fallback secondary colour of a shop of this nature. */
  readonly accentPeek: string;
  readonly sparkle: string;
}

const PALETTES: Readonly<Record<string, NaturePalette>> = {
  quincaillerie: {
    primaryLight: '#fdba74',
    primaryDark: '#c2410c',
    bgLight: '#fff7ed',
    bgDark: '#ffedd5',
    shadow: 'rgba(194, 65, 12, 0.18)',
    accentPeek: '#f97316',
    sparkle: '#fde68a',
  },
  vetement: {
    primaryLight: '#d8b4fe',
    primaryDark: '#7e22ce',
    bgLight: '#faf5ff',
    bgDark: '#f3e8ff',
    shadow: 'rgba(126, 34, 206, 0.18)',
    accentPeek: '#a855f7',
    sparkle: '#fbcfe8',
  },
  alimentation: {
    primaryLight: '#fcd34d',
    primaryDark: '#b45309',
    bgLight: '#fffbeb',
    bgDark: '#fef3c7',
    shadow: 'rgba(180, 83, 9, 0.18)',
    accentPeek: '#f59e0b',
    sparkle: '#bbf7d0',
  },
  telephonie: {
    primaryLight: '#67e8f9',
    primaryDark: '#0e7490',
    bgLight: '#ecfeff',
    bgDark: '#cffafe',
    shadow: 'rgba(14, 116, 144, 0.18)',
    accentPeek: '#06b6d4',
    sparkle: '#e0f2fe',
  },
  carburant: {
    primaryLight: '#fca5a5',
    primaryDark: '#b91c1c',
    bgLight: '#fef2f2',
    bgDark: '#fee2e2',
    shadow: 'rgba(185, 28, 28, 0.18)',
    accentPeek: '#ef4444',
    sparkle: '#fde047',
  },
  librairie: {
    primaryLight: '#c4b5fd',
    primaryDark: '#5b21b6',
    bgLight: '#f5f3ff',
    bgDark: '#ede9fe',
    shadow: 'rgba(91, 33, 182, 0.18)',
    accentPeek: '#7f4bfe',
    sparkle: '#fef9c3',
  },
};

const DEFAULT_PALETTE: NaturePalette = {
  primaryLight: '#c4b5fd',
  primaryDark: '#6d28d9',
  bgLight: '#f5f3ff',
  bgDark: '#ede9fe',
  shadow: 'rgba(109, 40, 217, 0.18)',
  accentPeek: '#8b5cf6',
  sparkle: '#fde68a',
};

/** The palette of a nature; any other slug (the default nature included) gets the violet one. */
export function naturePalette(slug: string | null | undefined): NaturePalette {
  return (slug && PALETTES[slug]) || DEFAULT_PALETTE;
}
