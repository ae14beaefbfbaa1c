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

import { OFFLINE_SELLER } from '../../core/offline/history-merge';
import { BusyService } from '../../core/feedback/busy.service';
import { Pager } from '../../shared/pager/pager';
import { pageCount, pageOf } from '../../shared/paging';
import {
  fiscalYears,
  filterSales,
  indexSales,
  sellersOf,
  yearsOf,
  type HistoryFilters,
  type SaleIndex,
} from './history-filters';
import {
  dayValue,
  frMoney,
  frNumber,
  fullDate,
  reference,
  shortDate,
  statusText,
} from './history-format';
import {
  historySale,
  historySales,
  isCreditSale,
  paymentOf,
  type HistorySale,
} from './history-row';
import { HistoryService } from './history.service';
import { keyFor, type SentReturn } from './return-key';
import {
  AmountOverflow,
  addOne,
  lineAmount,
  removeOne,
  restoreLine,
  returnImpact,
  returnRecord,
  returnTotals,
  returnWholeLine,
  returnedUnits,
  setGlobalDiscount,
  setLineDiscount,
  setUnitPrice,
  startReturn,
  typeQuantity,
  type ReturnChange,
  type ReturnState,
} from './return-correction';

type Dialog =
  | { readonly kind: 'annulation'; readonly sale: HistorySale }
  | { readonly kind: 'retrait'; readonly index: number };

const BUSY_TEXT = ' Extraction des registres... ';

export const STATUS_OPTIONS: readonly { value: string; label: string }[] = [
  { value: '', label: 'Tous les statuts' },
  { value: 'payee', label: 'Payée / Validée' },
  { value: 'credit', label: 'Vente à Crédit' },
  { value: 'proforma', label: 'Pro-forma' },
];

export const PAYMENT_OPTIONS: readonly { value: string; label: string }[] = [
  { value: '', label: 'Tous les règlements' },
  { value: 'especes', label: 'Espèces' },
  { value: 'carte', label: 'Carte bancaire' },
  { value: 'wave', label: 'Wave' },
  { value: 'orange_money', label: 'Orange Money' },
  { value: 'moov_money', label: 'Moov Money' },
  { value: 'credit', label: 'Crédit' },
];

/**
 * "Journal des Ventes": the shop's sales, pending ones first, filtered on
 * the loaded list; one sale in detail; a correction that takes articles back
 * or changes prices and discounts; the cancellation of a whole sale.
 */
@Component({
  selector: 'app-historique',
  imports: [Pager, RouterLink],
  templateUrl: './historique.html',
  styleUrls: ['../../shared/screens.css', './historique.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class Historique implements OnInit {
  private readonly history = inject(HistoryService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);

  protected readonly statusOptions = [...STATUS_OPTIONS];
  protected readonly paymentOptions = [...PAYMENT_OPTIONS];
  protected readonly offlineSeller = String(OFFLINE_SELLER);
  protected readonly frMoney = frMoney;
  protected readonly frNumber = frNumber;
  protected readonly reference = reference;
  protected readonly shortDate = shortDate;
  protected readonly fullDate = fullDate;
  protected readonly statusText = statusText;
  protected readonly paymentOf = paymentOf;
  protected readonly lineAmount = lineAmount;
  protected readonly returnedUnits = returnedUnits;

  private readonly index = signal<SaleIndex>(indexSales([]));
  /** Whether any row came at all: an empty filter result is not an empty history. */
  protected readonly anyLoaded = computed(() => this.index().entries.length > 0);
  private readonly fiscal = signal<number[]>([]);
  protected readonly filters = signal<HistoryFilters>(todayFilters(new Date()));
  protected readonly page = signal(1);
  protected readonly selectedYear = signal('');

  protected readonly filtered = computed(() => filterSales(this.index(), this.filters()));
  protected readonly pages = computed(() => pageCount(this.filtered().length));
  protected readonly rows = computed(() => pageOf(this.filtered(), this.page()));
  protected readonly sellers = computed(() => sellersOf(this.index()));
  protected readonly years = computed(() => {
    const entries = this.index().entries;
    return entries.length ? yearsOf(entries.map((e) => e.sale)).map((y) => y.annee) : this.fiscal();
  });

  protected readonly detail = signal<HistorySale | null>(null);
  protected readonly dialog = signal<Dialog | null>(null);
  protected readonly cancelling = signal(false);

  /** The sale under correction as read from the service, and the working copy. */
  protected readonly corrected = signal<HistorySale | null>(null);
  protected readonly correction = signal<ReturnState | null>(null);
  protected readonly sending = signal(false);
  /** The key of the last send of this correction, kept until it is applied or closed. */
  private sent: SentReturn | null = null;
  protected readonly totals = computed(() => {
    const state = this.correction();
    if (!state) return null;
    try {
      return returnTotals(state);
    } catch (e) {
      if (e instanceof AmountOverflow) return null;
      throw e;
    }
  });
  protected readonly impact = computed(() => {
    const t = this.totals();
    const state = this.correction();
    return t && state ? returnImpact(t.difference, state.credit) : null;
  });

  ngOnInit(): void {
    this.loadAll();
  }

  protected loadAll(): void {
    this.busy.show(BUSY_TEXT);
    this.history.getYears().subscribe({
      next: (rows) => this.fiscal.set(fiscalYears(rows)),
      error: (failure: unknown) => console.error('Lecture des années impossible', failure),
    });
    this.history
      .getHistory()
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (rows) => {
          this.index.set(indexSales(historySales(rows)));
          this.page.set(1);
        },
        error: (failure: unknown) => console.error("Lecture de l'historique impossible", failure),
      });
  }

  // Filters: every change goes back to page 1.

  protected setFilter(key: keyof HistoryFilters, event: Event): void {
    const value = (event.target as HTMLInputElement | HTMLSelectElement).value;
    this.filters.update((f) => ({ ...f, [key]: value }));
    this.page.set(1);
  }

  protected setPage(page: number): void {
    this.page.set(page);
  }

  protected chooseYear(event: Event): void {
    const value = (event.target as HTMLSelectElement).value;
    this.selectedYear.set(value);
    if (!value) return;
    const year = Number(value);
    const found = this.index().entries.some(
      (e) => !Number.isNaN(e.sale.time) && new Date(e.sale.time).getFullYear() === year,
    );
    if (!found) this.toasts.info(`Aucune donnée pour ${value}`);
  }

  // Detail

  protected openDetails(sale: HistorySale): void {
    this.detail.set(sale);
    if (sale.offline || sale.journal) return;
    // The journal numbers come with the sale's own read; the row shows meanwhile.
    this.history.getSale(sale.id).subscribe({
      next: (answer) => {
        const full = historySale(answer);
        if (full?.journal && this.detail()?.id === sale.id) {
          this.detail.set({ ...sale, journal: full.journal });
        }
      },
      error: () => undefined,
    });
  }

  protected closeDetails(): void {
    this.detail.set(null);
  }

  protected grossOf(sale: HistorySale): number {
    return sale.lines.reduce((sum, l) => sum + l.prixUnitaire * l.quantite, 0);
  }

  protected customerOf(sale: HistorySale): string {
    return sale.clientNom ?? 'Client Anonyme';
  }

  // Correction

  protected retourVente(sale: HistorySale): void {
    this.busy.show(BUSY_TEXT);
    this.history
      .getSale(sale.id)
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (answer) => {
          const full = historySale(answer);
          if (!full) {
            this.toasts.error('Erreur détails vente', 'Erreur');
            return;
          }
          this.corrected.set(full);
          this.correction.set(startReturn(full));
        },
        error: () => this.toasts.error('Erreur détails vente', 'Erreur'),
      });
  }

  protected isCredit(sale: HistorySale): boolean {
    return isCreditSale(sale);
  }

  private apply(change: ReturnChange): void {
    this.correction.set(change.state);
    if (change.warning) this.toasts.warning(change.warning);
  }

  private change(update: (state: ReturnState) => ReturnChange): void {
    const state = this.correction();
    if (state) this.apply(update(state));
  }

  private edit(update: (state: ReturnState) => ReturnState): void {
    const state = this.correction();
    if (state) this.correction.set(update(state));
  }

  protected plus(index: number): void {
    this.change((s) => addOne(s, index));
  }

  protected minus(index: number): void {
    this.change((s) => removeOne(s, index));
  }

  protected typeQuantity(index: number, event: Event): void {
    const input = event.target as HTMLInputElement;
    this.change((s) => typeQuantity(s, index, input.value));
    // The field shows what was kept, not what was typed (7 typed over 5 sold reads 5).
    const kept = this.correction()?.lines[index]?.quantite;
    if (kept !== undefined && String(kept) !== input.value) input.value = String(kept);
  }

  protected typePrice(index: number, event: Event): void {
    const value = (event.target as HTMLInputElement).value;
    this.edit((s) => setUnitPrice(s, index, value));
  }

  protected typeLineDiscount(index: number, event: Event): void {
    const value = (event.target as HTMLInputElement).value;
    this.edit((s) => setLineDiscount(s, index, value));
  }

  protected typeGlobalDiscount(event: Event): void {
    const value = (event.target as HTMLInputElement).value;
    this.edit((s) => setGlobalDiscount(s, value));
  }

  protected askRemoveLine(index: number): void {
    this.dialog.set({ kind: 'retrait', index });
  }

  protected restore(index: number): void {
    this.edit((s) => restoreLine(s, index));
  }

  protected confirmReturn(): void {
    const state = this.correction();
    if (!state || this.sending()) return;
    let record;
    try {
      record = returnRecord(state, new Date());
    } catch {
      this.toasts.error('Erreur audit retour', 'Erreur');
      return;
    }
    this.sent = keyFor(this.sent, record);
    this.sending.set(true);
    this.busy.show(BUSY_TEXT);
    this.history
      .sendReturn({ ...record, idempotency_key: this.sent.key })
      .pipe(
        finalize(() => {
          this.sending.set(false);
          this.busy.hide();
        }),
      )
      .subscribe({
        next: () => {
          this.toasts.success('Audit de retour validé');
          this.closeCorrection();
          this.loadAll();
        },
        error: () => this.toasts.error('Erreur audit retour', 'Erreur'),
      });
  }

  protected closeCorrection(): void {
    this.sent = null;
    this.correction.set(null);
    this.corrected.set(null);
  }

  // Cancellation and the confirmation dialog

  protected deleteVente(sale: HistorySale): void {
    this.dialog.set({ kind: 'annulation', sale });
  }

  protected closeDialog(): void {
    this.dialog.set(null);
  }

  protected confirmDialog(): void {
    const shown = this.dialog();
    if (!shown) return;
    if (shown.kind === 'retrait') {
      this.dialog.set(null);
      this.edit((s) => returnWholeLine(s, shown.index));
      return;
    }
    if (this.cancelling()) return;
    this.cancelling.set(true);
    this.busy.show(BUSY_TEXT);
    this.history
      .cancelSale(shown.sale.id)
      .pipe(
        finalize(() => {
          this.cancelling.set(false);
          this.busy.hide();
        }),
      )
      .subscribe({
        next: () => {
          this.dialog.set(null);
          this.toasts.success('Vente annulée avec succès');
          this.loadAll();
        },
        error: () => {
          this.dialog.set(null);
          this.toasts.error('Erreur annulation', 'Erreur');
        },
      });
  }
}

/** Both days default to today: the screen opens on today's sales. */
export function todayFilters(now: Date): HistoryFilters {
  const today = dayValue(now);
  return { search: '', from: today, to: today, statut: '', paiement: '', vendeur: '' };
}
