/**
 * Keys for writes a till may send twice. A retry after a lost answer, or a
 * second click, sends the same content under the same key, and the service
 * applies it once; changed content is a new write and gets a new key.
 */

/** The key a write was last sent under, with what it sent. */
export interface SentWrite {
  readonly content: string;
  readonly key: string;
}

/** 128 random bits as hex; `crypto.getRandomValues` works outside secure contexts too. */
export function freshKey(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** The key to send `content` under, given what was sent last (null after a success). */
export function keyFor(
  previous: SentWrite | null,
  content: string,
  fresh: () => string = freshKey,
): SentWrite {
  return previous?.content === content ? previous : { content, key: fresh() };
}
