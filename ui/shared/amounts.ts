/** Whole FCFA with French digit grouping (a plain space, as the tickets print it). */
export function grouped(value: number): string {
  const n = Math.round(value);
  const sign = n < 0 ? '-' : '';
  return sign + String(Math.abs(n)).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
}

/** Quantities keep their decimals (metres, litres) and group their whole part. */
export function groupedQuantity(value: number): string {
  if (Number.isInteger(value)) return grouped(value);
  const [whole, fraction] = String(value).split('.');
  return `${grouped(Number(whole))},${fraction}`;
}
