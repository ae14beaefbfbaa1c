import { Injectable, inject } from '@angular/core';
import { ToastrService } from 'ngx-toastr';

import { HostBridge } from './host-bridge.service';

/**
 * The interface's two ways into the host's updater: once at start inside
 * the host, and on the user's demand from the profile menu. Neither blocks
 * the interface; each speaks when its step ends. Nothing restarts.
 */
@Injectable({ providedIn: 'root' })
export class UpdateCheck {
  private readonly host = inject(HostBridge);
  private readonly toasts = inject(ToastrService);

  async checkAtStart(): Promise<void> {
    if (!this.host.isHost()) return;
    try {
      const offer = await this.host.checkForUpdate();
      if (!offer) return;
      console.log(`Update found: ${offer.version}`);
      this.toasts.info(`Mise à jour disponible: ${offer.version}`, 'Mise à jour');
      await this.host.downloadAndInstall(offer);
      this.toasts.success('Mise à jour installée. Redémarrage requis.', 'Succès');
    } catch {
      this.toasts.error('Erreur de verification de nouvelle mise a jour');
    }
  }

  async checkOnDemand(): Promise<void> {
    if (!this.host.isHost()) {
      this.toasts.warning(
        "Les mises à jour sont disponibles uniquement dans l'application bureau.",
        'Info',
      );
      return;
    }
    try {
      const offer = await this.host.checkForUpdate();
      if (!offer) {
        this.toasts.info('Vous avez la dernière version.', 'Tobaro');
        return;
      }
      this.toasts.info(`Mise à jour disponible : v${offer.version}`, 'Mise à jour');
      await this.host.downloadAndInstall(offer);
      this.toasts.success('Mise à jour installée. Redémarrage requis.', 'Succès');
    } catch {
      this.toasts.error('Erreur lors de la vérification des mises à jour.', 'Erreur');
    }
  }
}
