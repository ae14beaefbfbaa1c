import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { ToastrService } from 'ngx-toastr';

import { HostBridge, type NetworkShareState } from '../../../core/host/host-bridge.service';
import { STANDALONE_EDITION } from '../../../core/network/network-monitor';
import { AuthService } from '../../../core/session/auth.service';

export const ShareTexts = {
  title: 'Réseau local',
  label: 'Partager la caisse sur le réseau local',
  hint: "Les autres caisses de la boutique ouvrent l'adresse ci-dessous dans leur navigateur et travaillent sur les données de cette machine.",
  restarting: 'Redémarrage du service local…',
  sharedToast: 'Caisse partagée sur le réseau local.',
  privateToast: 'Caisse réservée à cette machine.',
  noAddress:
    "Cette machine n'a pas encore d'adresse sur le réseau local : vérifiez sa connexion au routeur de la boutique.",
  copied: 'Adresse copiée.',
  copyFailed: "Impossible de copier l'adresse.",
  failed: "Le partage sur le réseau local n'a pas changé.",
} as const;

/**
 * The owner's switch that opens this machine's local service to the shop's
 * other tills. It exists only in the standalone edition inside the desktop
 * host, and only the owner sees it: the host cannot tell who is signed in,
 * so this screen is where that rule lives.
 */
@Component({
  selector: 'app-partage-reseau',
  templateUrl: './partage-reseau.html',
  styleUrls: ['../../../shared/screens.css', '../people.css'],
  // A card among the settings screen's own, not a screen: none of a screen's padding.
  styles: [':host { padding: 0; }'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class PartageReseau implements OnInit {
  private readonly host = inject(HostBridge);
  private readonly auth = inject(AuthService);
  private readonly toasts = inject(ToastrService);
  private readonly standalone = inject(STANDALONE_EDITION);

  protected readonly texts = ShareTexts;
  protected readonly visible =
    this.standalone && this.host.isHost() && (this.auth.getRole() ?? '').toLowerCase() === 'admin';
  protected readonly state = signal<NetworkShareState | null>(null);
  protected readonly switching = signal(false);

  ngOnInit(): void {
    if (!this.visible) return;
    this.host.networkShare().then(
      (state) => this.state.set(state),
      () => this.state.set(null),
    );
  }

  protected async toggle(event: Event): Promise<void> {
    const box = event.target as HTMLInputElement;
    const wanted = box.checked;
    if (this.switching()) return;
    this.switching.set(true);
    try {
      const state = await this.host.setNetworkShare(wanted);
      this.state.set(state);
      this.toasts.success(
        state.shared ? ShareTexts.sharedToast : ShareTexts.privateToast,
        ShareTexts.title,
      );
    } catch (failure) {
      // The box shows what the host says, not what was clicked.
      box.checked = this.state()?.shared ?? false;
      const reason =
        failure instanceof Error && failure.message ? failure.message : ShareTexts.failed;
      this.toasts.error(reason, ShareTexts.title);
      this.host.networkShare().then(
        (state) => this.state.set(state),
        () => undefined,
      );
    } finally {
      this.switching.set(false);
    }
  }

  protected async copy(address: string): Promise<void> {
    try {
      if (!navigator.clipboard) throw new Error('no clipboard');
      await navigator.clipboard.writeText(address);
      this.toasts.success(ShareTexts.copied, ShareTexts.title);
    } catch {
      this.toasts.error(ShareTexts.copyFailed, ShareTexts.title);
    }
  }
}
