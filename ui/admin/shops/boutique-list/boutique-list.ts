import {
  ChangeDetectionStrategy,
  Component,
  OnInit,
  computed,
  inject,
  signal,
} from '@angular/core';
import { Router, RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { DataService } from '../../../core/data/data.service';
import { BusyService } from '../../../core/feedback/busy.service';
import type { Nature } from '../../../core/shop/nature';
import { NatureLoader } from '../../../core/shop/nature-loader.service';
import { NaturesService } from '../../../core/shop/natures.service';
import { StorageKeys, localStore } from '../../../core/session/storage-keys';
import { fcfa, networkTotals, staffCount } from '../network-totals';
import { ShopAdminService } from '../shop-admin.service';
import { ShopFormDialog } from '../shop-form-dialog/shop-form-dialog';
import type { NetworkReportRow, ShopRecord } from '../shop-record';
import { takeControl } from '../take-control';

/**
 * The owner's shops: a card each, the shop form, deletion, blocking, and
 * the network's totals.
 */
@Component({
  selector: 'app-boutique-list',
  imports: [RouterLink, ShopFormDialog],
  templateUrl: './boutique-list.html',
  styleUrl: './boutique-list.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class BoutiqueList implements OnInit {
  private readonly shopsApi = inject(ShopAdminService);
  private readonly naturesApi = inject(NaturesService);
  private readonly data = inject(DataService);
  private readonly natureLoader = inject(NatureLoader);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);
  private readonly router = inject(Router);

  protected readonly shops = signal<readonly ShopRecord[]>([]);
  protected readonly report = signal<readonly NetworkReportRow[]>([]);
  protected readonly natures = signal<readonly Nature[]>([]);
  /** The id of the current shop, as text. */
  protected readonly currentId = signal<string | null>(null);
  /** The form: closed (undefined), a new shop (null) or the shop being edited. */
  protected readonly formFor = signal<ShopRecord | null | undefined>(undefined);
  protected readonly deleting = signal<ShopRecord | null>(null);
  protected readonly totals = computed(() => networkTotals(this.report()));
  protected readonly fcfa = fcfa;
  protected readonly staffCount = staffCount;

  ngOnInit(): void {
    this.currentId.set(localStore.get(StorageKeys.boutiqueId));
    this.loadShops();
    this.loadReport();
    this.naturesApi.getAllNatures().subscribe({
      next: (natures) => this.natures.set(natures),
      error: (failure: unknown) => console.error('Chargement des natures impossible', failure),
    });
  }

  private loadShops(): void {
    this.busy.show();
    this.shopsApi
      .getShops()
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (shops) => this.shops.set(shops),
        error: () => this.toasts.error('Impossible de charger les boutiques', 'Erreur'),
      });
  }

  private loadReport(): void {
    this.shopsApi.getNetworkReport().subscribe({
      next: (rows) => this.report.set(rows),
      error: (failure: unknown) =>
        console.error('Chargement du bilan du réseau impossible', failure),
    });
  }

  protected isCurrent(shop: ShopRecord): boolean {
    return this.currentId() !== null && String(shop.id) === this.currentId();
  }

  /** A shop is blocked only when the service says so. */
  protected isBlocked(shop: ShopRecord): boolean {
    return shop.is_active === false;
  }

  protected openNewShop(): void {
    this.formFor.set(null);
  }

  protected openEdit(shop: ShopRecord): void {
    this.formFor.set(shop);
  }

  protected closeForm(): void {
    this.formFor.set(undefined);
  }

  /**
   * The current shop edited: its new name goes to the shell and its new
   * colours to the page at once; another shop's colours change nothing here.
   */
  protected shopSaved(stored: ShopRecord): void {
    const edited = this.formFor();
    if (edited && this.isCurrent(edited)) {
      const nature =
        stored.nature ??
        this.natures().find((n) => String(n.id) === String(stored.nature_id)) ??
        null;
      this.data.setBoutique(edited.id, stored.nom);
      const themed = { ...stored, id: edited.id, nature };
      this.natureLoader.applyBoutiqueTheme(themed);
    }
    this.closeForm();
    this.loadShops();
    this.loadReport();
  }

  protected takeControl(shop: ShopRecord): void {
    this.natureLoader.applyBoutiqueTheme(shop);
    takeControl(shop, { data: this.data, toasts: this.toasts, router: this.router });
  }

  protected toggleStatus(shop: ShopRecord): void {
    this.shopsApi.toggleShopStatus(shop.id).subscribe({
      next: () => this.loadShops(),
      error: () => this.toasts.error('Erreur lors de la mise à jour du statut', 'Erreur'),
    });
  }

  protected confirmDelete(): void {
    const shop = this.deleting();
    this.deleting.set(null);
    if (!shop) return;
    this.shopsApi.deleteShop(shop.id).subscribe({
      next: () => {
        this.toasts.success('Boutique supprimée avec succès', 'Succès');
        this.loadShops();
        this.loadReport();
      },
      error: () => this.toasts.error('Erreur lors de la suppression', 'Erreur'),
    });
  }
}
