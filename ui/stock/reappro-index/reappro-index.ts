import {
  ChangeDetectionStrategy,
  Component,
  OnInit,
  computed,
  inject,
  signal,
} from '@angular/core';
import { RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { topCentre } from '../../core/feedback/toast-options';
import { BusyService } from '../../core/feedback/busy.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import { indexed, replenishmentKey, search, type Searchable } from '../catalogue/catalogue-search';
import { pageCount, pageOf } from '../../shared/paging';
import { ProductService } from '../catalogue/product.service';
import { stockQuantity, type ProductRecord } from '../../shared/product-record';
import { replenishmentUnit, withTyped, type ReplenishmentLine } from '../catalogue/replenishment';
import { Pager } from '../../shared/pager/pager';
import { keyFor, type SentWrite } from '../../shared/idempotency';

/** Adds received quantities to many products at once. */
@Component({
  selector: 'app-reappro-index',
  imports: [RouterLink, Pager],
  templateUrl: './reappro-index.html',
  styleUrl: '../../shared/screens.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ReapproIndex implements OnInit {
  private readonly products = inject(ProductService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);
  private readonly natures = inject(NatureLoader);

  private readonly index = signal<Searchable<ProductRecord>[]>([]);
  protected readonly query = signal('');
  protected readonly page = signal(1);
  protected readonly pending = signal<ReadonlyMap<number, ReplenishmentLine>>(new Map());
  /** What was typed per product, so that a row drawn again after paging shows it unchanged. */
  protected readonly texts = signal<ReadonlyMap<number, string>>(new Map());
  protected readonly sending = signal(false);
  /** The lines last sent and their key: a retry after a lost answer is applied once. */
  private sent: SentWrite | null = null;

  protected readonly shown = computed(() => search(this.index(), this.query()));
  protected readonly pages = computed(() => pageCount(this.shown().length));
  protected readonly rows = computed(() => pageOf(this.shown(), this.page()));
  protected readonly quantity = stockQuantity;

  ngOnInit(): void {
    this.load();
  }

  protected load(): void {
    this.busy.show('Synchronisation des stocks...');
    this.products
      .getReappro()
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (list) => {
          this.index.set(indexed(list, replenishmentKey));
          this.page.set(1);
        },
        error: (failure: unknown) => console.error('Chargement des produits impossible', failure),
      });
  }

  protected unitOf(p: ProductRecord): string {
    return replenishmentUnit(this.natures.getCurrentNature()?.slug, p);
  }

  protected picture(p: ProductRecord): string | null {
    return p.image && !p.image.includes('default.png') ? p.image : null;
  }

  protected typed(p: ProductRecord, text: string): void {
    this.pending.set(withTyped(this.pending(), p, text));
    this.texts.set(new Map(this.texts()).set(p.id, text));
  }

  protected searchFor(text: string): void {
    this.query.set(text);
    this.page.set(1);
  }

  protected goTo(page: number): void {
    this.page.set(Math.min(Math.max(1, page), this.pages()));
  }

  protected validate(): void {
    if (this.sending()) return;
    const lines = [...this.pending().values()];
    this.sent = keyFor(this.sent, JSON.stringify(lines));
    this.sending.set(true);
    this.products
      .postReappro(lines, this.sent.key)
      .pipe(finalize(() => this.sending.set(false)))
      .subscribe({
        next: () => {
          // The next delivery may hold the very same lines: it is a new replenishment.
          this.sent = null;
          this.pending.set(new Map());
          this.texts.set(new Map());
          this.load();
          this.toasts.success('Reapprovisionnement effectué avec succès', 'Succès', {
            ...topCentre(5000),
            positionClass: 'toast-top-full-width',
          });
        },
        error: () =>
          this.toasts.error('Erreur lors du reapprovisionnement', 'Erreur', { timeOut: 5000 }),
      });
  }
}
