import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  OnInit,
  inject,
  signal,
} from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { ActivatedRoute, RouterLink } from '@angular/router';
import { Subscription, distinctUntilChanged, finalize, map } from 'rxjs';

import { DocumentExport } from '../../core/documents/document-export.service';
import { ThermalPrinter } from '../../core/documents/thermal-printer.service';
import { BusyService } from '../../core/feedback/busy.service';
import { InvoiceA4Print } from './invoice-a4-print';
import { firstInvoice, invoiceFrom, type Invoice } from './invoice-data';
import {
  a4PaymentRows,
  a4PreviewTotals,
  customerOnA4,
  customerOnTicket,
  fcfa,
  francs,
  money,
  quantity,
  surplusDetail,
  ticketPreviewPayment,
  ticketPreviewTotals,
} from './invoice-rows';
import { InvoiceTicketPrint } from './invoice-ticket-print';
import { SalesService } from '../sales.service';

export type PrintMode = 'a4' | 'ticket';

/** The receipt's decorative strip: sixteen bars of four widths in a fixed order (it encodes nothing). */
const BAR_WIDTHS: readonly number[] = [1, 3, 1, 2, 4, 1, 2, 1, 3, 2, 1, 4, 2, 1, 3, 1];

/** The maker's web address printed under the receipt; set it for each distribution. */
const MAKER_SITE = 'www.tobaro.com';

/** One recorded sale as a commercial invoice (A4) or a till receipt (80 mm), to print or export. */
@Component({
  selector: 'app-prod-facture',
  imports: [RouterLink, InvoiceA4Print, InvoiceTicketPrint],
  templateUrl: './prod-facture.html',
  styleUrls: ['../../shared/screens.css', './prod-facture.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ProdFacture implements OnInit {
  private readonly sales = inject(SalesService);
  private readonly busy = inject(BusyService);
  private readonly documents = inject(DocumentExport);
  private readonly thermal = inject(ThermalPrinter);
  private readonly route = inject(ActivatedRoute);
  private readonly destroyRef = inject(DestroyRef);
  private idVente = '';
  private reading: Subscription | null = null;
  private printingTicket = false;

  protected readonly invoice = signal<Invoice | null>(null);
  protected readonly loaded = signal(false);
  protected readonly printMode = signal<PrintMode>('a4');

  protected readonly bars = BAR_WIDTHS;
  protected readonly site = MAKER_SITE;
  protected readonly fcfa = fcfa;
  protected readonly francs = francs;
  protected readonly money = money;
  protected readonly quantity = quantity;
  protected readonly surplusDetail = surplusDetail;
  protected readonly customerOnA4 = customerOnA4;
  protected readonly customerOnTicket = customerOnTicket;
  protected readonly a4Payment = a4PaymentRows;
  protected readonly a4Totals = a4PreviewTotals;
  protected readonly ticketTotals = ticketPreviewTotals;
  protected readonly ticketPayment = ticketPreviewPayment;

  /**
   * Follows the address: moving from one invoice to another (the global
   * search, the history) keeps this screen and only changes its parameter.
   */
  ngOnInit(): void {
    this.route.paramMap
      .pipe(
        map((params) => params.get('idVente') ?? ''),
        distinctUntilChanged(),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe((id) => {
        this.idVente = id;
        this.loadInvoice();
      });
  }

  protected setMode(mode: PrintMode): void {
    this.printMode.set(mode);
  }

  /**
   * A4 prints the service's PDF. The ticket goes to the till's receipt
   * printer when it has one; else this page prints, showing only the receipt.
   */
  protected async printDocument(): Promise<void> {
    if (this.printMode() === 'a4') {
      void this.documents.print('facture', this.idVente);
      return;
    }
    if (this.printingTicket) return;
    this.printingTicket = true;
    try {
      if (!(await this.thermal.print('ticket', this.idVente))) window.print();
    } finally {
      this.printingTicket = false;
    }
  }

  protected downloadPdf(): void {
    const number = this.invoice()?.number ?? this.idVente;
    void this.documents.download('facture', this.idVente, `Facture_${number}.pdf`);
  }

  private loadInvoice(): void {
    // A late answer for the invoice left behind must not replace this one.
    this.reading?.unsubscribe();
    this.invoice.set(null);
    this.loaded.set(false);
    this.busy.show('Chargement du document officiel...');
    const id = this.idVente;
    this.reading = this.sales
      .getInvoice(id)
      .pipe(
        finalize(() => {
          this.loaded.set(true);
          this.busy.hide();
        }),
      )
      .subscribe({
        next: (answer) => {
          const first = firstInvoice(answer);
          this.invoice.set(first ? invoiceFrom(first, id) : null);
        },
        error: (failure: unknown) => console.error('Lecture de la facture impossible', failure),
      });
  }
}
