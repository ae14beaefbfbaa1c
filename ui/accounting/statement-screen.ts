import { DestroyRef, Directive, OnInit, computed, inject, signal } from '@angular/core';
import { takeUntilDestroyed } from '@angular/core/rxjs-interop';
import { ToastrService } from 'ngx-toastr';
import { EMPTY, Observable, Subject, catchError, switchMap } from 'rxjs';

import { DataService } from '../core/data/data.service';
import { DocumentExport } from '../core/documents/document-export.service';
import { grouped } from '../shared/amounts';
import { AccountingService } from './accounting.service';
import { amountOf, periodLine, periodOf, type Period } from './books';
import { documentParams } from './query';

/**
 * What the trial balance, the income statement and the balance sheet share:
 * a period of two pickers, a load on entry and after every picker change
 * (the latest answer wins, a failed one leaves the figures on screen), the
 * printed header's period line and the PDF export.
 */
@Directive()
export abstract class StatementScreen<T> implements OnInit {
  protected readonly books = inject(AccountingService);
  private readonly toasts = inject(ToastrService);
  private readonly documents = inject(DocumentExport);
  private readonly data = inject(DataService);
  private readonly destroyRef = inject(DestroyRef);
  private readonly reloads = new Subject<void>();

  protected abstract readonly failureText: string;
  protected abstract readonly pdfType: string;
  protected abstract readonly pdfName: string;
  protected abstract fetch(period: Period): Observable<T>;

  protected readonly year = new Date().getFullYear();
  protected readonly statement = signal<T | null>(null);
  protected readonly dateDebut = signal('');
  protected readonly dateFin = signal('');
  protected readonly printLine = computed(() =>
    periodLine(
      this.data.getCurrentBoutique().nom,
      periodOf(this.dateDebut(), this.dateFin()),
      new Date(),
    ),
  );
  protected readonly money = (n: unknown) => grouped(amountOf(n));
  protected readonly amount = amountOf;

  ngOnInit(): void {
    this.reloads
      .pipe(
        switchMap(() =>
          this.fetch(periodOf(this.dateDebut(), this.dateFin())).pipe(
            catchError(() => {
              this.toasts.error(this.failureText, 'Erreur');
              return EMPTY;
            }),
          ),
        ),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe((answer) => this.statement.set(answer));
    this.reloads.next();
  }

  protected setDate(which: 'debut' | 'fin', value: string): void {
    (which === 'debut' ? this.dateDebut : this.dateFin).set(value);
    this.reloads.next();
  }

  protected exportPdf(): void {
    void this.documents.download(
      this.pdfType,
      0,
      `${this.pdfName}-${new Date().getFullYear()}.pdf`,
      documentParams({ start_date: this.dateDebut(), end_date: this.dateFin() }),
    );
  }

  protected printPage(): void {
    window.print();
  }

  /** A closing or cumulated amount: zero or less shows "-". */
  protected positive(value: unknown): string {
    const n = amountOf(value);
    return n <= 0 ? '-' : grouped(n);
  }
}
