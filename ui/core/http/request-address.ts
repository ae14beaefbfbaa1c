/** What the rewriter needs to know about this build and page. */
export interface AddressSettings {
  readonly standalone: boolean;
  /** The API base of this page (see resolveApiBase). */
  readonly apiBase: string;
  /** Host-and-path prefixes of the hosted API, each ending in /api. */
  readonly hostedPatterns: readonly string[];
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

function prefix(base: string, address: string): string {
  return address.startsWith('/') ? base + address : `${base}/${address}`;
}

/**
 * The address a request is really sent to.
 *
 * Relative addresses go under the API base, except "assets/" ones, which
 * belong to the page. In the standalone edition, addresses written against
 * the hosted service (the accounting and nature services build theirs from
 * the record's hosted address) are moved onto the local base, keeping the
 * rest of the path and the query. Any other absolute address is left alone.
 */
export function rewriteAddress(address: string, settings: AddressSettings): string {
  if (settings.standalone) {
    for (const pattern of settings.hostedPatterns) {
      // Only a leading scheme-host-/api prefix counts; an address of another
      // host that merely mentions the hosted one (in its query) is not moved.
      const hosted = new RegExp(`^https?://${escapeRegExp(pattern)}(?=[/?#]|$)`, 'i');
      if (hosted.test(address)) return address.replace(hosted, settings.apiBase);
    }
  }
  if (address.startsWith('http') || address.startsWith('assets/')) return address;
  return prefix(settings.apiBase, address);
}
