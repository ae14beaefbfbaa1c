import { DestroyRef, Injectable, NgZone, inject } from '@angular/core';
import { ActiveToast, ToastrService } from 'ngx-toastr';
import { BehaviorSubject, Observable, distinctUntilChanged } from 'rxjs';

export const NetworkTexts = {
  offline: 'Mode Hors-Ligne activé. La caisse reste opérationnelle et synchronisera dès le retour du réseau.',
  offlineTitle: 'Hors-Ligne',
  online: 'Connexion Internet rétablie. Vos données se synchronisent.',
  onlineTitle: 'En Ligne',
} as const;

/**
 * The device's connection state as it reports it, and the toasts that tell
 * the user when it changes. Offline, gates pass without asking the service
 * and shop data come from the local store.
 */
@Injectable({ providedIn: 'root' })
export class NetworkMonitor {
  private readonly toasts = inject(ToastrService);
  private readonly zone = inject(NgZone);
  private readonly state = new BehaviorSubject<boolean>(globalThis.navigator?.onLine ?? true);
  private offlineToast: ActiveToast<unknown> | null = null;

  /** The connection state now and at every change. */
  readonly online$: Observable<boolean> = this.state.pipe(distinctUntilChanged());

  constructor() {
    const target = globalThis.window;
    if (!target?.addEventListener) return;
    const wentOnline = () => this.zone.run(() => this.changeTo(true));
    const wentOffline = () => this.zone.run(() => this.changeTo(false));
    target.addEventListener('online', wentOnline);
    target.addEventListener('offline', wentOffline);
    inject(DestroyRef).onDestroy(() => {
      target.removeEventListener('online', wentOnline);
      target.removeEventListener('offline', wentOffline);
    });
  }

  isOnline(): boolean {
    return this.state.value;
  }

  /** At start only a device that is offline hears about it. */
  checkInitialStatus(): void {
    if (!this.state.value) this.showOffline();
  }

  private changeTo(online: boolean): void {
    if (online === this.state.value) return;
    this.state.next(online);
    if (!online) {
      this.showOffline();
      return;
    }
    this.clearOffline();
    this.toasts.success(NetworkTexts.online, NetworkTexts.onlineTitle, { timeOut: 4000, progressBar: true });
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
