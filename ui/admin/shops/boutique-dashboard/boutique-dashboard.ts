import { ChangeDetectionStrategy, Component, OnInit, inject, signal } from '@angular/core';
import { ActivatedRoute, Router, RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { DataService } from '../../../core/data/data.service';
import { BusyService } from '../../../core/feedback/busy.service';
import { grouped } from '../../../shared/amounts';
import { ShopAdminService } from '../shop-admin.service';
import { firstTwoLetters } from '../shop-form-values';
import type { ShopStats } from '../shop-record';
import { takeControl } from '../take-control';

/** One shop's figures and best sellers, and the way into it. */
@Component({
  selector: 'app-boutique-dashboard',
  imports: [RouterLink],
  templateUrl: './boutique-dashboard.html',
  styleUrl: './boutique-dashboard.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class BoutiqueDashboard implements OnInit {
  private readonly shops = inject(ShopAdminService);
  private readonly data = inject(DataService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);
  private readonly router = inject(Router);
  private readonly route = inject(ActivatedRoute);

  protected readonly figures = signal<ShopStats | null>(null);
  protected readonly money = (value: number | null | undefined) => grouped(Number(value) || 0);
  protected readonly initials = firstTwoLetters;

  ngOnInit(): void {
    const id = this.route.snapshot.paramMap.get('id') ?? '';
    this.busy.show('Analyse des données...');
    this.shops
      .getShopStats(id)
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (answer) => {
          if (answer?.boutique && answer.stats) this.figures.set(answer);
          else this.refused();
        },
        error: () => this.refused(),
      });
  }

  private refused(): void {
    this.toasts.error('Impossible de charger les statistiques', 'Erreur');
  }

  /** The shell loads the shop's nature, and with it its colours, once the shop is current. */
  protected takeControl(): void {
    const shop = this.figures()?.boutique;
    if (shop) takeControl(shop, { data: this.data, toasts: this.toasts, router: this.router });
  }
}
