/**
 * Semicolon CSV as the region's spreadsheet programs open it without a
 * question: UTF-8 announced by a byte-order mark, ";" between cells, CR LF
 * between lines.
 */
export const BYTE_ORDER_MARK = '\uFEFF';
export const CSV_TYPE = 'text/csv;charset=utf-8;';

/**
 * Characters that make a spreadsheet read a cell as a formula (tab and CR
 * too: some programs drop them and read what follows).
 */
const FORMULA_START = /^[=+\-@\t\r]/;

/**
 * A text cell: between double quotes, inner quotes doubled. A text that a
 * spreadsheet would run as a formula ("=HYPERLINK(...)", "+221...", "@SUM")
 * gets a leading apostrophe, which the program shows as plain text; the
 * import takes it off again.
 */
export function csvText(text: string | null | undefined): string {
  let value = text ?? '';
  if (FORMULA_START.test(value)) value = `'${value}`;
  return `"${value.replace(/"/g, '""')}"`;
}

/**
 * A number cell, written plainly: digits, a point for a fraction, a minus
 * sign for a value below zero, no grouping and never an exponent. A numeric
 * cell comes from a number, so "-2" can only be the number -2, which every
 * spreadsheet reads as such: it is not neutralised. Fractions are kept to
 * the thousandth (metres, litres); anything not finite is 0.
 */
export function csvNumber(value: number): string {
  if (!Number.isFinite(value)) return '0';
  const rounded = Math.round(value * 1000) / 1000;
  if (Object.is(rounded, -0) || rounded === 0) return '0';
  if (Number.isInteger(rounded)) return rounded.toFixed(0);
  return rounded.toFixed(3).replace(/0+$/, '');
}

export type CsvCell = string | number | null | undefined;

/** One line: strings (and absent values) as text cells, numbers as numbers. */
export function csvLine(cells: readonly CsvCell[]): string {
  return cells.map((c) => (typeof c === 'number' ? csvNumber(c) : csvText(c))).join(';');
}

/** The file's text: the byte-order mark, then the lines joined by CR LF. */
export function csvFile(lines: readonly string[]): string {
  return BYTE_ORDER_MARK + lines.join('\r\n');
}
