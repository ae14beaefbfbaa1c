/** The `message` of a refused call's body, else the screen's own words. */
export function failureMessage(failure: unknown, fallback: string): string {
  const body =
    failure !== null && typeof failure === 'object'
      ? (failure as { error?: unknown }).error
      : undefined;
  const message =
    body !== null && typeof body === 'object' ? (body as { message?: unknown }).message : undefined;
  return typeof message === 'string' && message.trim() !== '' ? message : fallback;
}
