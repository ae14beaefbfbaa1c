/** The parts of a date as the screens show them. */
export interface Stamp {
  readonly year: number;
  /** 1 to 12. */
  readonly month: number;
  readonly day: number;
  readonly hours: number;
  readonly minutes: number;
}

const PLAIN = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2}))?/;
const ZONED = /(?:Z|[+-]\d{2}:?\d{2})$/;

const MONTHS = [
  'janvier',
  'février',
  'mars',
  'avril',
  'mai',
  'juin',
  'juillet',
  'août',
  'septembre',
  'octobre',
  'novembre',
  'décembre',
];
const SHORT_MONTHS = [
  'janv.',
  'févr.',
  'mars',
  'avr.',
  'mai',
  'juin',
  'juil.',
  'août',
  'sept.',
  'oct.',
  'nov.',
  'déc.',
];

const WEEKDAYS = ['dimanche', 'lundi', 'mardi', 'mercredi', 'jeudi', 'vendredi', 'samedi'];

const two = (n: number) => String(n).padStart(2, '0');

/** The French name of a month, 1 to 12 ("janvier"). */
export function monthName(month: number): string {
  return MONTHS[month - 1] ?? '';
}

/** The French name of a weekday, 0 (Sunday) to 6, as `Date.getDay` counts ("lundi"). */
export function weekdayName(day: number): string {
  return WEEKDAYS[day] ?? '';
}

/** The French abbreviation of a month, 1 to 12 ("janv."). */
export function shortMonthName(month: number): string {
  return SHORT_MONTHS[month - 1] ?? '';
}

/**
 * The parts of a date. A plain "YYYY-MM-DD[ HH:MM]" is the shop's own clock
 * and is shown as written; a zoned instant is shown in the device's time.
 */
export function stampOf(value: unknown): Stamp | null {
  if (typeof value !== 'string' || value.trim() === '') return null;
  const raw = value.trim();
  const plain = PLAIN.exec(raw);
  if (plain && !ZONED.test(raw)) {
    return {
      year: Number(plain[1]),
      month: Number(plain[2]),
      day: Number(plain[3]),
      hours: Number(plain[4] ?? 0),
      minutes: Number(plain[5] ?? 0),
    };
  }
  const d = new Date(raw);
  if (Number.isNaN(d.getTime())) return null;
  return {
    year: d.getFullYear(),
    month: d.getMonth() + 1,
    day: d.getDate(),
    hours: d.getHours(),
    minutes: d.getMinutes(),
  };
}

/** dd/MM/yyyy, or "" without a readable date. */
export function dayText(value: unknown): string {
  const s = stampOf(value);
  return s ? `${two(s.day)}/${two(s.month)}/${s.year}` : '';
}

/** HH:mm, or "". */
export function timeText(value: unknown): string {
  const s = stampOf(value);
  return s ? `${two(s.hours)}:${two(s.minutes)}` : '';
}

/** dd/MM/yyyy HH:mm, or "". */
export function dayTimeText(value: unknown): string {
  const s = stampOf(value);
  return s ? `${dayText(value)} ${timeText(value)}` : '';
}

/** "5 mars 2025", or "". */
export function longDayText(value: unknown): string {
  const s = stampOf(value);
  return s ? `${s.day} ${MONTHS[s.month - 1]} ${s.year}` : '';
}

/** "5 mars 2025" with the month abbreviated ("15 déc. 2026"), or "". */
export function shortDayText(value: unknown): string {
  const s = stampOf(value);
  return s ? `${two(s.day)} ${SHORT_MONTHS[s.month - 1]} ${s.year}` : '';
}

/** The device's calendar day of `now` as YYYY-MM-DD. */
export function isoDay(now: Date): string {
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}
