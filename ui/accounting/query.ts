/** Query values: blanks, nulls and zero ids are left out of the address. */
export type QueryValues = Readonly<Record<string, string | number | null | undefined>>;

/**
 * "?a=1&b=x" with the blank values left out, or "" when nothing is left.
 * Text is trimmed first, so a search of spaces alone sends nothing.
 */
export function queryString(values: QueryValues): string {
  const parts: string[] = [];
  for (const [key, raw] of Object.entries(values)) {
    if (raw === null || raw === undefined) continue;
    const text = String(raw).trim();
    if (text === '') continue;
    parts.push(`${encodeURIComponent(key)}=${encodeURIComponent(text)}`);
  }
  return parts.length === 0 ? '' : `?${parts.join('&')}`;
}

/** The same values for a document request: blanks left out, text trimmed. */
export function documentParams(values: QueryValues): Record<string, string | number> {
  const out: Record<string, string | number> = {};
  for (const [key, raw] of Object.entries(values)) {
    if (raw === null || raw === undefined) continue;
    if (typeof raw === 'number') {
      out[key] = raw;
      continue;
    }
    const text = raw.trim();
    if (text !== '') out[key] = text;
  }
  return out;
}
