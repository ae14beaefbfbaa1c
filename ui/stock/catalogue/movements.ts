import { numberOrNull, type MovementRecord } from '../../shared/product-record';
import { shortMonthName } from '../../shared/dates';

export function movementLabel(type: string | null | undefined): string {
  switch (type) {
    case 'ajout':
      return 'Réapprovisionnement';
    case 'vente':
      return 'Vente';
    case 'retour':
      return 'Retour';
    case 'retrait':
      return 'Sortie de stock';
    default:
      return type ?? '';
  }
}

/** Movement types that take units out of the stock (the service records quantities as positive). */
const EXITS: ReadonlySet<string> = new Set(['vente', 'retrait']);

/** Exits are shown with "-", entries (and types this screen does not know) with "+". */
export function signedMovement(m: MovementRecord): string {
  const q = numberOrNull(m.quantite) ?? 0;
  return `${EXITS.has(m.type ?? '') ? '-' : '+'}${q}`;
}

function two(n: number): string {
  return String(n).padStart(2, '0');
}

/** A service timestamp ("2025-03-04 10:05:00" or ISO) as local Date, or null. */
export function parseStamp(value: string | null | undefined): Date | null {
  if (!value) return null;
  const d = new Date(/^\d{4}-\d{2}-\d{2} /.test(value) ? value.replace(' ', 'T') : value);
  return Number.isNaN(d.getTime()) ? null : d;
}

export function dayText(value: string | null | undefined): string {
  if (value && /^\d{4}-\d{2}-\d{2}$/.test(value)) {
    const [y, m, d] = value.split('-');
    return `${d}/${m}/${y}`;
  }
  const d = parseStamp(value);
  return d ? `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()}` : '';
}

export function timeText(value: string | null | undefined, none = ''): string {
  const d = parseStamp(value);
  return d ? `${two(d.getHours())}:${two(d.getMinutes())}` : none;
}

/** Day, short month and year, or "N/A". */
export function shortDate(value: string | null | undefined): string {
  const d = parseStamp(value);
  return d ? `${d.getDate()} ${shortMonthName(d.getMonth() + 1)} ${d.getFullYear()}` : 'N/A';
}
