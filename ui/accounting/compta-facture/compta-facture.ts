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
import { Router, RouterLink } from '@angular/router';
import { finalize } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import { grouped } from '../../shared/amounts';
import { longDayText } from '../../shared/dates';
import { Pager } from '../../shared/pager/pager';
import { pageCount, pageOf, rowNumber } from '../../shared/paging';
import { amountOf } from '../books';
import { invoiceStatus, type InvoiceRow } from '../invoices';
import { TradeService } from '../trade.service';

/** The register of issued sale invoices, by year, paged on the device. */
@Component({
  selector: 'app-compta-facture',
  imports: [Pager, RouterLink],
  templateUrl: './compta-facture.html',
  styleUrls: ['../../shared/screens.css', '../accounting.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ComptaFacture implements OnInit {
  private readonly trade = inject(TradeService);
  private readonly busy = inject(BusyService);
  private readonly router = inject(Router);
  private readonly natures = inject(NatureLoader);
  private readonly destroyRef = inject(DestroyRef);

  protected readonly years = signal<number[]>([]);
  protected readonly year = signal<number | null>(null);
  protected readonly invoices = signal<InvoiceRow[]>([]);
  protected readonly page = signal(1);
  protected readonly pages = computed(() => pageCount(this.invoices().length));
  protected readonly shown = computed(() => pageOf(this.invoices(), this.page()));

  protected readonly money = (n: unknown) => grouped(amountOf(n));
  protected readonly longDay = longDayText;
  protected readonly status = invoiceStatus;
  protected readonly number = (i: number) => rowNumber(this.page(), i);

  ngOnInit(): void {
    this.loadAll();
  }

  /** The years and every invoice, as on entry. */
  protected loadAll(): void {
    this.year.set(null);
    this.trade
      .getYears()
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({ next: (y) => this.years.set(y), error: () => undefined });
    this.loadInvoices();
  }

  protected pick(value: string): void {
    if (value === 'client') {
      void this.router.navigateByUrl(this.natures.link('clients/index'));
      return;
    }
    const year = Number(value);
    if (!Number.isInteger(year) || year <= 0) return;
    this.year.set(year);
    this.loadInvoices(year);
  }

  protected invoiceLink(row: InvoiceRow): string {
    return this.natures.link(`clients/facture/${row.idFacture}`);
  }

  private loadInvoices(year?: number): void {
    this.busy.show('Récupération des archives...');
    this.trade
      .getInvoices(year)
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (rows) => {
          this.invoices.set(rows);
          this.page.set(1);
        },
        error: () => undefined,
      });
  }
}
