import type { ReturnRecord } from './return-correction';

/** The key a correction was last sent under, with what it sent. */
export interface SentReturn {
  readonly content: string;
  readonly key: string;
}

/** 128 random bits as hex; `crypto.getRandomValues` works outside secure contexts too. */
export function freshKey(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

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
  const content = contentOf(record);
  return previous?.content === content ? previous : { content, key: fresh() };
}
