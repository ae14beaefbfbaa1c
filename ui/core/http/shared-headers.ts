import { isUsableShopId } from '../session/storage-keys';

/** What the shared headers are made of, read fresh for every request. */
export interface HeaderSources {
  readonly token: string | null;
  readonly boutiqueId: string | null;
  /** The desktop host's marker, or null in a plain browser. */
  readonly platform: string | null;
}

/**
 * The headers every request carries. The bearer token and the shop id are
 * only meant for our own service: `credentials` false leaves them out.
 */
export function sharedHeaders(sources: HeaderSources, credentials = true): Record<string, string> {
  const headers: Record<string, string> = { Accept: 'application/json' };
  if (credentials && sources.token) headers['Authorization'] = `Bearer ${sources.token}`;
  if (credentials && isUsableShopId(sources.boutiqueId))
    headers['X-Boutique-Id'] = sources.boutiqueId;
  if (sources.platform) headers['X-Platform'] = sources.platform;
  return headers;
}

/** Whether an address is on one of our API bases (the token may go there). */
export function isApiAddress(address: string, apiBases: readonly string[]): boolean {
  return apiBases.some(
    (base) =>
      base !== '' &&
      address.startsWith(base) &&
      (address.length === base.length || '/?#'.includes(address[base.length])),
  );
}
