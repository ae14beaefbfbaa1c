import { keyFor as keyForContent, freshKey, type SentWrite } from '../../shared/idempotency';
import type { ReturnRecord } from './return-correction';

/** The key a correction was last sent under, with what it sent. */
export type SentReturn = SentWrite;

export { freshKey };

/** What makes two sends the same correction: everything but the moment it was sent. */
function contentOf(record: ReturnRecord): string {
  const { vente_id, produits, montant_total, remise } = record;
  return JSON.stringify({ vente_id, produits, montant_total, remise });
}

/**
 * The key to send a correction under. Sending the same correction again (a
 * retry after a lost answer, a second click) reuses the key, so the service
 * applies it once; a changed correction is a new one and gets a new key.
 */
export function keyFor(
  previous: SentReturn | null,
  record: ReturnRecord,
  fresh: () => string = freshKey,
): SentReturn {
  return keyForContent(previous, contentOf(record), fresh);
}
