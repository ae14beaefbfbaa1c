import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { Router } from '@angular/router';

import { DataService } from '../../data/data.service';
import { BusyService } from '../../feedback/busy.service';
import { AuthService } from '../../session/auth.service';
import { NatureLoader } from '../nature-loader.service';
import { ShopDirectory, type BoutiqueSummary } from '../shop-directory.service';

/**
 * The owner's portal: pick the shop to work in. A single shop is entered at
 * once; offline, the last list seen stands in.
 */
@Component({
  selector: 'app-boutique-selection',
  templateUrl: './boutique-selection.html',
  styleUrl: './boutique-selection.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class BoutiqueSelection implements OnInit {
  private readonly directory = inject(ShopDirectory);
  private readonly data = inject(DataService);
  private readonly natures = inject(NatureLoader);
  private readonly auth = inject(AuthService);
  private readonly busy = inject(BusyService);
  private readonly router = inject(Router);

  protected readonly shops = signal<readonly BoutiqueSummary[]>([]);
  protected readonly loaded = signal(false);

  ngOnInit(): void {
    this.loadShops();
  }

  private loadShops(): void {
    this.busy.show('Chargement des établissements...');
    this.directory.loadShops().subscribe((shops) => {
      this.busy.hide();
      // A single shop is entered at once: its owner never sees the grid.
      if (shops.length === 1) {
        this.enter(shops[0]);
        return;
      }
      this.shops.set(shops);
      this.loaded.set(true);
    });
  }

  protected colour(shop: BoutiqueSummary): string {
    return shop.couleur_principale?.trim() || '#7f4bfe';
  }

  protected enter(shop: BoutiqueSummary): void {
    this.data.setBoutique(String(shop.id), shop.nom);
    this.natures.applyBoutiqueTheme(shop);
    void this.router.navigateByUrl('/accueil');
  }

  protected async signOut(): Promise<void> {
    await this.auth.revokeToken();
    this.data.clearBoutique();
    this.natures.resetNature();
    this.auth.logout();
  }
}
