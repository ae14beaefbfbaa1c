import type { Nature } from './nature';

/** The label of quantities: litres at the pump and metres of fabric whatever the nature says. */
export function unitLabel(nature: Nature | null | undefined): string {
  if (!nature) return 'Unité';
  if (nature.slug === 'carburant') return 'Litres';
  if (nature.slug === 'vetement') return 'Mètres';
  const label = nature.config?.unit_label;
  return typeof label === 'string' && label !== '' ? label : 'Unités';
}

/** The nature's units, else the single "unité". */
export function natureUnits(nature: Nature | null | undefined): string[] {
  const units = nature?.config?.units;
  return Array.isArray(units) && units.length > 0 ? [...units] : ['unité'];
}
