import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  OnInit,
  computed,
  inject,
  signal,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { finalize } from 'rxjs';

import { DocumentExport } from '../../core/documents/document-export.service';
import { BusyService } from '../../core/feedback/busy.service';
import { StorageKeys, localStore } from '../../core/session/storage-keys';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import { grouped, groupedQuantity } from '../../shared/amounts';
import { dayTimeText } from '../../shared/dates';
import { Pager } from '../../shared/pager/pager';
import { pageCount, pageOf } from '../../shared/paging';
import { amountOf, printedAt } from '../books';
import {
  LOAD_ORDER,
  filterMovements,
  flowLabel,
  impactLabel,
  inventoryFileName,
  lineMargin,
  lineUnitPrice,
  movementReference,
  movementUnitValue,
  newestFirst,
  type FlowKind,
  type MovementItem,
  type MovementJournal,
  type MovementStats,
} from '../movements';
import { documentParams } from '../query';
import { TradeService } from '../trade.service';
import { InventoryPrint } from './inventory-print';

/** Every stock entry and exit, sale, return and credit payment, with their value, searched and paged on the device. */
@Component({
  selector: 'app-compta-inventaire',
  imports: [Pager, InventoryPrint],
  templateUrl: './compta-inventaire.html',
  styleUrls: ['../../shared/screens.css', '../accounting.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ComptaInventaire implements OnInit {
  private readonly trade = inject(TradeService);
  private readonly busy = inject(BusyService);
  private readonly documents = inject(DocumentExport);
  private readonly destroyRef = inject(DestroyRef);

  protected readonly unit = inject(NatureLoader).getUnitLabel();
  protected readonly openedAt = printedAt(new Date());
  protected readonly journal = signal<MovementJournal>({});
  private readonly items = signal<MovementItem[]>([]);
  protected readonly stats = computed<MovementStats>(() => this.journal().stats ?? {});
  protected readonly kind = signal<FlowKind>('');
  protected readonly search = signal('');
  protected readonly start = signal('');
  protected readonly end = signal('');
  protected readonly page = signal(1);
  protected readonly open = signal<ReadonlySet<MovementItem>>(new Set());
  protected readonly filtered = computed(() =>
    filterMovements(this.items(), this.kind(), this.search()),
  );
  protected readonly pages = computed(() => pageCount(this.filtered().length));
  protected readonly shown = computed(() => pageOf(this.filtered(), this.page()));
  protected readonly flow = computed(() => flowLabel(this.kind()));

  protected readonly money = (n: unknown) => grouped(amountOf(n));
  protected readonly quantity = (n: unknown) => groupedQuantity(amountOf(n));
  protected readonly amount = amountOf;
  protected readonly stamp = (v: unknown) => dayTimeText(v).replace(' ', ' • ');
  protected readonly reference = movementReference;
  protected readonly impact = impactLabel;
  protected readonly unitValue = movementUnitValue;
  protected readonly linePrice = lineUnitPrice;
  protected readonly lineMargin = lineMargin;

  ngOnInit(): void {
    this.load();
  }

  /** Everything again, without dates. */
  protected reload(): void {
    this.start.set('');
    this.end.set('');
    this.load();
  }

  protected setKind(kind: string): void {
    this.kind.set(kind === 'ajout' || kind === 'retrait' ? kind : '');
    this.page.set(1);
  }

  protected setSearch(text: string): void {
    this.search.set(text);
    this.page.set(1);
  }

  protected setDate(which: 'start' | 'end', value: string): void {
    (which === 'start' ? this.start : this.end).set(value);
    if (this.start() && this.end()) this.load();
  }

  protected toggle(item: MovementItem): void {
    const next = new Set(this.open());
    if (next.has(item)) next.delete(item);
    else next.add(item);
    this.open.set(next);
  }

  protected print(): void {
    void this.documents.print('inventaire', this.shopId(), this.period());
  }

  protected exportPdf(): void {
    void this.documents.download(
      'inventaire',
      this.shopId(),
      inventoryFileName(this.start(), this.end()),
      this.period(),
    );
  }

  private period(): Record<string, string | number> {
    return documentParams({ start_date: this.start(), end_date: this.end() });
  }

  private shopId(): number | string {
    const own = this.journal().boutique?.id;
    if (own !== undefined && own !== null) return own;
    return localStore.get(StorageKeys.boutiqueId) ?? 0;
  }

  private load(): void {
    this.busy.show('Audit de stock en cours...');
    this.trade
      .getMovements(this.start() || undefined, this.end() || undefined)
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (journal) => {
          this.journal.set(journal);
          this.items.set(newestFirst(journal.items ?? [], LOAD_ORDER));
          this.open.set(new Set());
          this.page.set(1);
        },
        error: () => undefined,
      });
  }
}
