/**
 * A failed request as callers receive it, after the reporter has shown its
 * toast: the composed French text, the status (0 when no answer came) and
 * the answer's body, read as `error` the way screens read HTTP failures.
 */
export class ApiFailure extends Error {
  constructor(
    message: string,
    readonly status: number,
    readonly error: unknown,
  ) {
    super(message);
    this.name = 'ApiFailure';
  }
}
