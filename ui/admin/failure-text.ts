/** The service's own words for a refusal: the body's `message`, else its `error`, else the screen's text. */
export function failureText(
  failure: unknown,
  fallback: string,
  fields: readonly ('message' | 'error')[] = ['message', 'error'],
): string {
  const body = (failure as { error?: unknown } | null)?.error;
  if (body !== null && typeof body === 'object') {
    for (const field of fields) {
      const text = (body as Record<string, unknown>)[field];
      if (typeof text === 'string' && text.trim() !== '') return text;
    }
  }
  return fallback;
}
