import { DestroyRef, Injectable, InjectionToken, NgZone, inject } from '@angular/core';
import { ActiveToast, ToastrService } from 'ngx-toastr';
import { BehaviorSubject, Observable, distinctUntilChanged } from 'rxjs';

import { environment } from '../environments/environment';
import { HealthProbe } from './health-probe';
import {
  initialReachability,
  isReachable,
  reach,
  type ProbePlan,
  type ReachEvent,
  type Reachability,
} from './reachability';

export const NetworkTexts = {
  offline:
    'Mode Hors-Ligne activé. La caisse reste opérationnelle et synchronisera dès le retour du réseau.',
  offlineTitle: 'Hors-Ligne',
  online: 'Connexion Internet rétablie. Vos données se synchronisent.',
  onlineTitle: 'En Ligne',
} as const;

/** The edition, fixed at build time; a token so that tests can play either. */
export const STANDALONE_EDITION = new InjectionToken<boolean>('STANDALONE_EDITION', {
  providedIn: 'root',
  factory: () => environment.standalone,
});

/**
 * Whether the service can be reached, and the toasts that tell the user
 * when that changes. The state follows the service's own answers (see
 * reachability.ts): requests report whether they got an answer, and while
 * the service is silent a health probe retries with a growing delay.
 * Offline, gates pass without asking the service and shop data come from
 * the local store.
 */
@Injectable({ providedIn: 'root' })
export class NetworkMonitor {
  private readonly toasts = inject(ToastrService);
  private readonly zone = inject(NgZone);
  private readonly probe = inject(HealthProbe);
  private reachability: Reachability;
  private readonly state: BehaviorSubject<boolean>;
  private offlineToast: ActiveToast<unknown> | null = null;
  private probeTimer: ReturnType<typeof setTimeout> | null = null;
  private probing = false;

  /** The connection state now and at every change. */
  readonly online$: Observable<boolean>;

  constructor() {
    const start = initialReachability(
      inject(STANDALONE_EDITION),
      globalThis.navigator?.onLine ?? true,
    );
    this.reachability = start.state;
    this.state = new BehaviorSubject<boolean>(isReachable(start.state));
    this.online$ = this.state.pipe(distinctUntilChanged());
    const destroyRef = inject(DestroyRef);
    destroyRef.onDestroy(() => this.plan('cancel'));
    const target = globalThis.window;
    if (!target?.addEventListener) return;
    const wentOnline = () => this.zone.run(() => this.apply({ kind: 'device', online: true }));
    const wentOffline = () => this.zone.run(() => this.apply({ kind: 'device', online: false }));
    target.addEventListener('online', wentOnline);
    target.addEventListener('offline', wentOffline);
    destroyRef.onDestroy(() => {
      target.removeEventListener('online', wentOnline);
      target.removeEventListener('offline', wentOffline);
    });
  }

  isOnline(): boolean {
    return this.state.value;
  }

  /**
   * At start only a till that is offline hears about it; then the service
   * is asked at once whether it answers.
   */
  checkInitialStatus(): void {
    if (!this.state.value) this.showOffline();
    this.plan(0);
  }

  /**
   * Asks the service now, without waiting for the planned retry (the user
   * wants to synchronise); answers whether it can be reached.
   */
  async checkNow(): Promise<boolean> {
    if (this.isOnline()) return true;
    if (!this.probing) await this.runProbe();
    return this.isOnline();
  }

  /** A request to the service got an answer, whatever its status. */
  reportAnswered(): void {
    this.apply({ kind: 'answered' });
  }

  /** A request to the service got no answer at all (status 0). */
  reportNoAnswer(): void {
    this.apply({ kind: 'no-answer' });
  }

  private apply(event: ReachEvent): void {
    const step = reach(this.reachability, event);
    this.reachability = step.state;
    this.changeTo(isReachable(step.state));
    this.plan(step.probe);
  }

  /** Probes run outside Angular's zone: a planned retry must not keep the page "busy". */
  private plan(probe: ProbePlan): void {
    if (probe === 'keep') return;
    if (this.probeTimer !== null) clearTimeout(this.probeTimer);
    this.probeTimer = null;
    if (probe === 'cancel') return;
    this.zone.runOutsideAngular(() => {
      this.probeTimer = setTimeout(() => void this.runProbe(), probe);
    });
  }

  private async runProbe(): Promise<void> {
    this.probeTimer = null;
    // One probe at a time: the one under way reports for both.
    if (this.probing) return;
    this.probing = true;
    let answered = false;
    try {
      answered = await this.probe.answers();
    } finally {
      this.probing = false;
    }
    this.zone.run(() => this.apply(answered ? { kind: 'answered' } : { kind: 'probe-missed' }));
  }

  private changeTo(online: boolean): void {
    if (online === this.state.value) return;
    this.state.next(online);
    if (!online) {
      this.showOffline();
      return;
    }
    this.clearOffline();
    this.toasts.success(NetworkTexts.online, NetworkTexts.onlineTitle, {
      timeOut: 4000,
      progressBar: true,
    });
  }

  private showOffline(): void {
    this.clearOffline();
    this.offlineToast = this.toasts.warning(NetworkTexts.offline, NetworkTexts.offlineTitle, {
      timeOut: 6000,
      closeButton: true,
      progressBar: true,
    });
  }

  private clearOffline(): void {
    if (this.offlineToast) this.toasts.remove(this.offlineToast.toastId);
    this.offlineToast = null;
  }
}
