/**
 * Build-time record of the edition, fixed when the interface is built.
 * The interface never asks the host which edition it is.
 */
export interface EnvironmentRecord {
  /** true: talk to the local service the host starts; false: to the hosted one. */
  readonly standalone: boolean;
  /** Hosted API base, ending in /api. */
  readonly apiUrl: string;
}
