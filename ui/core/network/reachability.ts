/**
 * Whether the till can reach its service, as a pure state machine.
 *
 * The device's own network flag says nothing about a service on the same
 * machine: a till with no network link still reaches 127.0.0.1. So the
 * standalone edition decides from the service itself (a health probe and
 * requests that got no answer at all) and takes the device flag only as a
 * hint to probe. The cloud edition needs the network too: it is offline
 * when either the device or the service says so.
 */

/** What the monitor knows. */
export interface Reachability {
  readonly standalone: boolean;
  /** The device's own flag (navigator.onLine and its events). */
  readonly deviceOnline: boolean;
  /** The service answered the last request or probe. */
  readonly serviceAnswers: boolean;
  /** Probes without an answer since the service last answered (drives the backoff). */
  readonly missedProbes: number;
}

export type ReachEvent =
  /** The device's flag changed (its 'online' or 'offline' event). */
  | { readonly kind: 'device'; readonly online: boolean }
  /** A request or probe got an answer, whatever its status. */
  | { readonly kind: 'answered' }
  /** A request got no answer (status 0). */
  | { readonly kind: 'no-answer' }
  /** A probe got no answer (or none in time). */
  | { readonly kind: 'probe-missed' };

/** What to do about the probe: send one after so many milliseconds, drop the planned one, or leave it. */
export type ProbePlan = number | 'cancel' | 'keep';

export interface ReachStep {
  readonly state: Reachability;
  readonly probe: ProbePlan;
}

/** First retry after one second, doubling up to half a minute while the service stays silent. */
export const FIRST_RETRY_MS = 1_000;
export const LONGEST_RETRY_MS = 30_000;

export function retryDelay(missedProbes: number): number {
  return Math.min(LONGEST_RETRY_MS, FIRST_RETRY_MS * 2 ** Math.min(missedProbes, 15));
}

/** At start the service is presumed to answer; the first probe goes out at once. */
export function initialReachability(standalone: boolean, deviceOnline: boolean): ReachStep {
  return { state: { standalone, deviceOnline, serviceAnswers: true, missedProbes: 0 }, probe: 0 };
}

export function isReachable(state: Reachability): boolean {
  return state.serviceAnswers && (state.standalone || state.deviceOnline);
}

export function reach(state: Reachability, event: ReachEvent): ReachStep {
  switch (event.kind) {
    case 'device':
      // Either way the service is asked: a link that came back may bring it
      // back, and a lost link may not concern a service on this machine.
      return { state: { ...state, deviceOnline: event.online }, probe: 0 };
    case 'answered':
      return { state: { ...state, serviceAnswers: true, missedProbes: 0 }, probe: 'cancel' };
    case 'no-answer':
      // Confirm soon; the request that failed is already handled by its caller.
      // Already silent: the probe planned by the backoff stays as it is.
      return {
        state: { ...state, serviceAnswers: false },
        probe: state.serviceAnswers ? FIRST_RETRY_MS : 'keep',
      };
    case 'probe-missed': {
      const missedProbes = state.missedProbes + 1;
      return {
        state: { ...state, serviceAnswers: false, missedProbes },
        probe: retryDelay(missedProbes),
      };
    }
  }
}
