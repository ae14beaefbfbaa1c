import { inject } from 'vitest';

/** Address of the service started by the global setup; throws why it did not start. */
export function serviceUrl(): string {
  const failure = inject('serviceError');
  if (failure) throw new Error(failure);
  return inject('baseUrl');
}
