/** The default accent of a shop that chose none. */
export const DEFAULT_ACCENT = '#6b3afd';

interface Rgb {
  readonly r: number;
  readonly g: number;
  readonly b: number;
}

/** Reads "#rgb" or "#rrggbb"; anything else is unreadable (null). */
export function parseHexColour(text: string | null | undefined): Rgb | null {
  const match = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec((text ?? '').trim());
  if (!match) return null;
  let hex = match[1];
  if (hex.length === 3) hex = [...hex].map((c) => c + c).join('');
  return {
    r: parseInt(hex.slice(0, 2), 16),
    g: parseInt(hex.slice(2, 4), 16),
    b: parseInt(hex.slice(4, 6), 16),
  };
}

function toHex({ r, g, b }: Rgb): string {
  return `#${[r, g, b].map((c) => c.toString(16).padStart(2, '0')).join('')}`;
}

/**
 * Moves each channel towards black (negative percentage) or white (positive)
 * by that percentage, rounded.
 */
export function shade(colour: Rgb, percent: number): string {
  const move = (c: number) =>
    Math.round(percent < 0 ? c * (1 + percent / 100) : c + ((255 - c) * percent) / 100);
  return toHex({ r: move(colour.r), g: move(colour.g), b: move(colour.b) });
}

function tint({ r, g, b }: Rgb, alpha: number): string {
  return `rgba(${r}, ${g}, ${b}, ${alpha})`;
}

/** Every style variable the shop theme sets, so that a reset removes them all. */
export const THEME_VARIABLES = [
  '--tb-accent',
  '--tb-accent-hover',
  '--tb-accent-50',
  '--tb-accent-100',
  '--tb-accent-200',
  '--tb-accent-300',
  '--tb-accent-400',
  '--tb-accent-500',
  '--tb-accent-600',
  '--tb-accent-700',
  '--tb-accent-800',
  '--tb-accent-900',
  '--tb-accent-soft',
  '--tb-accent-ring',
  '--tb-secondary',
  '--tb-secondary-soft',
] as const;

/**
 * The style variables of a shop's two colours. An unreadable accent sets
 * none of the accent variables; an unreadable secondary colour none of its own.
 */
export function themeVariables(accent: string, secondary: string): Record<string, string> {
  const variables: Record<string, string> = {};
  const a = parseHexColour(accent);
  if (a) {
    Object.assign(variables, {
      '--tb-accent': toHex(a),
      '--tb-accent-hover': shade(a, -15),
      '--tb-accent-50': tint(a, 0.08),
      '--tb-accent-100': tint(a, 0.16),
      '--tb-accent-200': tint(a, 0.25),
      '--tb-accent-300': tint(a, 0.4),
      '--tb-accent-400': shade(a, 35),
      '--tb-accent-500': toHex(a),
      '--tb-accent-600': shade(a, -15),
      '--tb-accent-700': shade(a, -28),
      '--tb-accent-800': shade(a, -42),
      '--tb-accent-900': shade(a, -55),
      '--tb-accent-soft': tint(a, 0.12),
      '--tb-accent-ring': tint(a, 0.3),
    });
  }
  const s = parseHexColour(secondary);
  if (s) {
    variables['--tb-secondary'] = toHex(s);
    variables['--tb-secondary-soft'] = tint(s, 0.12);
  }
  return variables;
}
