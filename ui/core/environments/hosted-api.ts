/**
 * Build settings of the hosted service. A standalone build still carries
 * them: addresses written against the hosted service are mapped onto the
 * local one by the request rewriter.
 */

/** Hosted API base used when the environment record leaves `apiUrl` empty. */
export const HOSTED_API_URL = 'https://api.tobaro.app/api';

/** Host-and-path prefixes of the hosted API that the standalone edition maps onto its own base. */
export const HOSTED_API_PATTERNS: readonly string[] = [
  'api.tobaro.app/api',
  'cloud.tobaro.app/api',
  'app.tobaro.app/api',
];

/** Base of the local service when the page is not served by it (the desktop host's own scheme). */
export const LOCAL_API_URL = 'http://127.0.0.1:8001/api';
