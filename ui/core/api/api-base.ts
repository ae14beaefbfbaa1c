import type { EnvironmentRecord } from '../environments/environment-record';
import { HOSTED_API_URL, LOCAL_API_URL } from '../environments/hosted-api';

/** The http(s) origin of a page address, or null for any other scheme. */
function httpOrigin(pageAddress: string | undefined): string | null {
  if (!pageAddress) return null;
  try {
    const url = new URL(pageAddress);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.origin : null;
  } catch {
    return null;
  }
}

/**
 * The API base every request goes to, fixed once when the page loads.
 *
 * Standalone: a page served over http(s) comes from the shop's own service
 * (the till itself or another till on the network), so its origin is the
 * service; inside the desktop host (its own scheme) the local service on
 * 127.0.0.1:8001 is meant. Cloud: the record's address, else the hosted one.
 */
export function resolveApiBase(env: EnvironmentRecord, pageAddress: string | undefined): string {
  if (env.standalone) {
    const origin = httpOrigin(pageAddress);
    return origin ? `${origin}/api` : LOCAL_API_URL;
  }
  return env.apiUrl.replace(/\/+$/, '') || HOSTED_API_URL;
}
