/** A nature's settings: its units and the plural label of quantities, plus feature keys. */
export interface NatureConfig {
  readonly units?: readonly string[];
  readonly unit_label?: string;
  readonly [feature: string]: unknown;
}

/** A shop's business type. */
export interface Nature {
  readonly id: number | string;
  readonly name: string;
  readonly slug: string;
  readonly description?: string;
  readonly is_active?: boolean;
  readonly config?: NatureConfig;
}

/** The nature of a shop that has none, or whose nature cannot be loaded. */
export const FALLBACK_NATURE: Nature = Object.freeze({
  id: 1,
  name: 'Commerce Général',
  slug: 'default',
  config: Object.freeze({ units: Object.freeze(['unité']), unit_label: 'Unités' }),
});

/** The seven natures that have screens of their own, in routing order. */
export const NATURE_SLUGS = [
  'vetement',
  'carburant',
  'alimentation',
  'quincaillerie',
  'telephonie',
  'librairie',
  'accessoire',
] as const;

export type NatureSlug = (typeof NATURE_SLUGS)[number];

/** Whether a value has the shape of a nature (a slug at least). */
export function isNature(value: unknown): value is Nature {
  return (
    value !== null &&
    typeof value === 'object' &&
    typeof (value as { slug?: unknown }).slug === 'string'
  );
}
