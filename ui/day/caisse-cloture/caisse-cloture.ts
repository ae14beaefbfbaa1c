import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  OnInit,
  computed,
  inject,
  input,
  signal,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { saveFile } from '../../core/documents/save-file';
import { ThermalPrinter } from '../../core/documents/thermal-printer.service';
import { BusyService } from '../../core/feedback/busy.service';
import { grouped } from '../../shared/amounts';
import { dayTimeText, isoDay } from '../../shared/dates';
import {
  EMPTY_COUNT_QUESTION,
  balancedBilletage,
  closingRecord,
  countOf,
  countedTotal,
  denominations,
  discrepancyReading,
  emptyBilletage,
  expectedCash,
  figure,
  needsEmptyCountConfirmation,
  signed,
  storedBilletage,
  type Billetage,
  type BilletageKey,
  type ClosingRecord,
} from '../billetage';
import type { ClosingAnswer, SessionStatus, TicketZ } from '../day-shapes';
import { freshKey } from '../idempotency';
import { ReportService } from '../report.service';
import { refusalMessage } from '../reports';
import { closerName } from '../ticket-z';
import { TicketZWindow } from './ticket-z-window';

/**
 * "Clôture de Caisse & Ticket Z": the day's cash flows as the service counts
 * them, the drawer count, the discrepancy, the closing and its Ticket Z. A
 * closed day is read-only here; nothing on this screen reopens it.
 */
@Component({
  selector: 'app-caisse-cloture',
  imports: [RouterLink, TicketZWindow],
  templateUrl: './caisse-cloture.html',
  styleUrls: ['../../shared/screens.css', '../day.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CaisseCloture implements OnInit {
  private readonly reports = inject(ReportService);
  private readonly thermal = inject(ThermalPrinter);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);
  private readonly destroyRef = inject(DestroyRef);

  /** The device's clock, for the preset day. */
  readonly now = input<() => Date>(() => new Date());

  protected readonly denominations = denominations();
  protected readonly day = signal('');
  protected readonly status = signal<SessionStatus | null>(null);
  protected readonly float = signal(0);
  protected readonly counts = signal<Billetage>(emptyBilletage());
  protected readonly notes = signal('');
  protected readonly closing = signal(false);
  protected readonly answer = signal<ClosingAnswer | null>(null);
  protected readonly ticket = signal<TicketZ | null>(null);
  protected readonly printing = signal(false);
  protected readonly downloading = signal(false);

  /** Whether the notes shown are a stored closing's. */
  private notesOfClosing = false;

  /** One key per closing attempt of a day: a resend after a lost answer is recorded once. */
  private sent: { content: string; key: string } | null = null;

  protected readonly closed = computed(() => this.status()?.is_closed === true);
  protected readonly info = computed(() => this.status()?.cloture_info ?? null);
  protected readonly flows = computed(() => this.status()?.flux_caisse ?? null);
  protected readonly others = computed(() => this.status()?.autres_modes ?? null);
  protected readonly synthesis = computed(() => this.status()?.synthese_financiere ?? null);
  protected readonly expected = computed(() => expectedCash(this.float(), this.flows()));
  protected readonly counted = computed(() => countedTotal(this.counts()));
  protected readonly ecart = computed(() => this.counted() - this.expected());
  protected readonly reading = computed(() => discrepancyReading(this.ecart()));
  protected readonly recordedEcart = computed(() =>
    signed(figure(this.info()?.ecart_caisse), grouped),
  );

  protected readonly money = (n: unknown) => grouped(figure(n));
  protected readonly signedMoney = (n: number) => signed(n, grouped);
  protected readonly closer = closerName;
  protected readonly stamp = dayTimeText;

  ngOnInit(): void {
    this.day.set(isoDay(this.now()()));
    this.load();
  }

  protected setDay(value: string): void {
    if (!value || value === this.day()) return;
    this.day.set(value);
    this.load();
  }

  protected setFloat(value: string): void {
    const n = Number(value);
    this.float.set(Number.isFinite(n) && n > 0 ? n : 0);
  }

  protected setCount(key: BilletageKey, value: string): void {
    this.counts.update((c) => ({ ...c, [key]: countOf(value) }));
  }

  /**
   * Once a count is committed the field shows the count taken: "-3" or an
   * emptied field reads 0, which the signal alone would not redraw when the
   * count was 0 already.
   */
  protected showCount(key: BilletageKey, field: HTMLInputElement): void {
    const shown = String(this.counts()[key]);
    if (field.value !== shown) field.value = shown;
  }

  protected rowAmount(key: BilletageKey, value: number): string {
    return grouped(countOf(this.counts()[key]) * value);
  }

  protected balance(): void {
    this.counts.set(balancedBilletage(this.expected()).counts);
    this.toasts.info('Billetage ajusté au solde théorique', 'Billetage');
  }

  protected reset(): void {
    this.counts.set(emptyBilletage());
  }

  protected close(): void {
    if (this.closed() || this.closing()) return;
    if (
      needsEmptyCountConfirmation(this.counted(), this.expected()) &&
      !window.confirm(EMPTY_COUNT_QUESTION)
    )
      return;
    const record = this.record();
    this.closing.set(true);
    this.busy.show();
    this.reports
      .close(record)
      .pipe(
        finalize(() => {
          this.closing.set(false);
          this.busy.hide();
        }),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (answer) => {
          this.sent = null;
          this.toasts.success('Clôture de caisse validée et enregistrée !', 'Succès');
          this.answer.set(answer);
          if (answer.ticket_z) this.ticket.set(answer.ticket_z);
          this.load();
        },
        error: (failure: unknown) =>
          this.toasts.error(
            refusalMessage(failure) ?? 'Erreur lors de la clôture de caisse',
            'Erreur',
          ),
      });
  }

  protected openTicket(): void {
    const id = this.info()?.id;
    if (!id) return;
    this.busy.show();
    this.reports
      .ticketZ(id)
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (t) => this.ticket.set(t),
        error: () => this.toasts.error('Impossible de charger le Ticket Z', 'Erreur'),
      });
  }

  /** The receipt printer first; a till without one prints through the print window. */
  protected async printTicket(): Promise<void> {
    if (this.printing()) return;
    const id = this.ticket()?.report_id ?? this.info()?.id ?? this.answer()?.report?.id;
    this.printing.set(true);
    try {
      const printed = id ? await this.thermal.print('ticket-z', id) : false;
      if (!printed) window.print();
    } finally {
      this.printing.set(false);
    }
  }

  protected downloadA4(given?: number | null): void {
    const id = given ?? this.info()?.id ?? this.answer()?.report?.id;
    if (!id || this.downloading()) return;
    const day = this.day();
    this.downloading.set(true);
    this.busy.show();
    this.reports
      .reportPdf(id)
      .pipe(
        finalize(() => {
          this.downloading.set(false);
          this.busy.hide();
        }),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (pdf) => {
          saveFile(pdf, `rapport-cloture-${day}.pdf`);
          this.toasts.success('Rapport A4 téléchargé avec succès', 'Succès');
        },
        error: () => this.toasts.error('Erreur lors du téléchargement du rapport A4', 'Erreur'),
      });
  }

  private record(): ClosingRecord {
    const draft = closingRecord(this.day(), this.float(), this.counts(), this.notes(), '');
    const content = JSON.stringify({ ...draft, idempotency_key: undefined });
    if (this.sent?.content !== content) this.sent = { content, key: freshKey() };
    return { ...draft, idempotency_key: this.sent.key };
  }

  private load(): void {
    const day = this.day();
    this.busy.show('Calcul de la session de caisse...');
    this.reports
      .sessionStatus(day)
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (status) => {
          if (day !== this.day()) return;
          this.status.set(status);
          this.float.set(figure(status.flux_caisse?.fond_de_caisse));
          const info = status.cloture_info;
          this.counts.set(
            status.is_closed && info?.billetage
              ? storedBilletage(info.billetage)
              : emptyBilletage(),
          );
          // A closed day shows its own notes; they are not the notes of the next day's closing.
          if (status.is_closed) this.notes.set(info?.notes_cloture ?? '');
          else if (this.notesOfClosing) this.notes.set('');
          this.notesOfClosing = status.is_closed === true;
        },
        error: () =>
          this.toasts.error('Erreur lors du chargement de la session de caisse', 'Erreur'),
      });
  }
}
