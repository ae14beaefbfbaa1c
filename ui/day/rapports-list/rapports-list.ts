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
import { RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize, type Observable } from 'rxjs';

import { saveFile } from '../../core/documents/save-file';
import { ThermalPrinter } from '../../core/documents/thermal-printer.service';
import { StorageKeys, localStore } from '../../core/session/storage-keys';
import { figure } from '../billetage';
import type { DailyReport, ReportPage, TicketZ } from '../day-shapes';
import { ReportService } from '../report.service';
import {
  discrepancyBadge,
  fullDayText,
  generationRecord,
  reportAmount,
  reportClosed,
  reportMatches,
  reportPageButtons,
  reportQuery,
} from '../reports';
import { ReportTicketPrint } from './report-ticket-print';

type RowAction = 'ticket' | 'pdf' | 'whatsapp' | 'regenerate';

/** "Rapports Journaliers": the paged daily reports, with their Ticket Z, PDF, sending and regeneration. */
@Component({
  selector: 'app-rapports-list',
  imports: [RouterLink, ReportTicketPrint],
  templateUrl: './rapports-list.html',
  styleUrls: ['../../shared/screens.css', '../day.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class RapportsList implements OnInit {
  private readonly reports = inject(ReportService);
  private readonly thermal = inject(ThermalPrinter);
  private readonly toasts = inject(ToastrService);
  private readonly destroyRef = inject(DestroyRef);

  protected readonly loading = signal(false);
  protected readonly page = signal<ReportPage>({
    data: [],
    current_page: 1,
    last_page: 1,
    per_page: 20,
    total: 0,
  });
  protected readonly start = signal('');
  protected readonly end = signal('');
  protected readonly search = signal('');
  protected readonly running = signal<ReadonlySet<string>>(new Set());
  protected readonly ticket = signal<TicketZ | null>(null);
  protected readonly printing = signal(false);
  private ticketId: number | null = null;

  protected readonly shown = computed(() =>
    this.page().data.filter((r) => reportMatches(r, this.search())),
  );
  protected readonly buttons = computed(() =>
    reportPageButtons(this.page().current_page, this.page().last_page),
  );

  protected readonly fullDay = fullDayText;
  protected readonly closedDay = reportClosed;
  protected readonly badge = discrepancyBadge;
  protected readonly count = figure;
  protected readonly amount = (r: DailyReport, value: unknown) =>
    reportAmount(value, r.boutique?.devise);

  ngOnInit(): void {
    this.load(1);
  }

  protected filter(): void {
    if (this.start() && this.end()) this.load(1);
  }

  protected resetFilters(): void {
    this.start.set('');
    this.end.set('');
    this.search.set('');
    this.load(1);
  }

  protected goTo(n: number): void {
    const last = this.page().last_page;
    if (n < 1 || n > last || n === this.page().current_page) return;
    this.load(n);
  }

  protected isRunning(r: DailyReport, action: RowAction): boolean {
    return this.running().has(`${r.id}:${action}`);
  }

  protected showTicket(r: DailyReport): void {
    this.run(r, 'ticket', this.reports.ticketZ(r.id), {
      next: (t) => {
        this.ticketId = r.id;
        this.ticket.set(t);
      },
      error: () => this.toasts.error('Impossible de charger les données du Ticket Z', 'Erreur'),
    });
  }

  protected downloadPdf(r: DailyReport): void {
    this.run(r, 'pdf', this.reports.reportPdf(r.id), {
      next: (pdf) => {
        saveFile(pdf, `rapport-${r.date}.pdf`);
        this.toasts.success('PDF téléchargé avec succès', 'Succès');
      },
      error: () => this.toasts.error('Erreur lors du téléchargement du PDF', 'Erreur'),
    });
  }

  protected sendWhatsapp(r: DailyReport): void {
    this.run(r, 'whatsapp', this.reports.sendWhatsapp(r.id), {
      next: (a) => {
        this.toasts.success(a.message || 'Message WhatsApp envoyé', 'Succès');
        this.load(this.page().current_page);
      },
      error: () => this.toasts.error("Erreur lors de l'envois WhatsApp", 'Erreur'),
    });
  }

  protected regenerate(r: DailyReport): void {
    const record = generationRecord(r.date, localStore.get(StorageKeys.boutiqueId));
    this.run(r, 'regenerate', this.reports.generate(record), {
      next: (a) => {
        this.toasts.success(a.message || 'Rapport mis à jour', 'Succès');
        this.load(this.page().current_page);
      },
      error: () => this.toasts.error('Erreur lors de la mise à jour du rapport', 'Erreur'),
    });
  }

  /** The receipt printer first; a till without one prints through the print window. */
  protected async printTicket(): Promise<void> {
    if (this.printing()) return;
    this.printing.set(true);
    try {
      const id = this.ticket()?.report_id ?? this.ticketId;
      const printed = id ? await this.thermal.print('ticket-z', id) : false;
      if (!printed) window.print();
    } finally {
      this.printing.set(false);
    }
  }

  private run<T>(
    r: DailyReport,
    action: RowAction,
    call: Observable<T>,
    handlers: { next: (value: T) => void; error: () => void },
  ): void {
    const key = `${r.id}:${action}`;
    if (this.running().has(key)) return;
    this.running.update((s) => new Set(s).add(key));
    call
      .pipe(
        finalize(() =>
          this.running.update((s) => {
            const next = new Set(s);
            next.delete(key);
            return next;
          }),
        ),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe(handlers);
  }

  private load(n: number): void {
    this.loading.set(true);
    const query = reportQuery(n, this.start(), this.end(), localStore.get(StorageKeys.boutiqueId));
    this.reports
      .reports(query)
      .pipe(
        finalize(() => this.loading.set(false)),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (page) => this.page.set(page),
        error: () => this.toasts.error('Erreur lors du chargement des rapports', 'Erreur'),
      });
  }
}
