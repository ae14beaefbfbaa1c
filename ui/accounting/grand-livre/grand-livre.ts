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
import { ToastrService } from 'ngx-toastr';
import { EMPTY, Subject, catchError, switchMap } from 'rxjs';

import { DataService } from '../../core/data/data.service';
import { DocumentExport } from '../../core/documents/document-export.service';
import { Pager } from '../../shared/pager/pager';
import { pageCount, pageOf } from '../../shared/paging';
import { AccountingService } from '../accounting.service';
import { optionLabel, periodLine, periodOf, type Account, type LedgerAccount } from '../books';
import { BooksPrintHead } from '../print-head';
import { documentParams } from '../query';
import { LedgerCard } from './ledger-card';

/** Account cards drawn at once. */
const ACCOUNTS_PER_PAGE = 10;

/** The general ledger: every account that moved in the period, line by line with its running balance. */
@Component({
  selector: 'app-grand-livre',
  imports: [Pager, BooksPrintHead, LedgerCard],
  templateUrl: './grand-livre.html',
  styleUrls: ['../../shared/screens.css', '../accounting.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class GrandLivre implements OnInit {
  private readonly books = inject(AccountingService);
  private readonly toasts = inject(ToastrService);
  private readonly documents = inject(DocumentExport);
  private readonly data = inject(DataService);
  private readonly destroyRef = inject(DestroyRef);
  private readonly reloads = new Subject<void>();

  protected readonly year = new Date().getFullYear();
  protected readonly accounts = signal<Account[]>([]);
  protected readonly ledger = signal<LedgerAccount[]>([]);
  protected readonly compteId = signal(0);
  protected readonly dateDebut = signal('');
  protected readonly dateFin = signal('');
  protected readonly page = signal(1);
  protected readonly pages = computed(() => pageCount(this.ledger().length, ACCOUNTS_PER_PAGE));
  protected readonly shown = computed(() => pageOf(this.ledger(), this.page(), ACCOUNTS_PER_PAGE));
  protected readonly printLine = computed(() =>
    periodLine(
      this.data.getCurrentBoutique().nom,
      periodOf(this.dateDebut(), this.dateFin()),
      new Date(),
    ),
  );
  protected readonly option = optionLabel;

  ngOnInit(): void {
    this.books
      .getAccounts()
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({ next: (a) => this.accounts.set(a), error: () => undefined });
    this.reloads
      .pipe(
        switchMap(() =>
          this.books
            .getLedger(periodOf(this.dateDebut(), this.dateFin()), this.compteId() || null)
            .pipe(
              catchError(() => {
                this.toasts.error('Erreur lors du chargement du Grand Livre.', 'Erreur');
                return EMPTY;
              }),
            ),
        ),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe((ledger) => {
        this.ledger.set(ledger);
        this.page.set(1);
      });
    this.reloads.next();
  }

  protected setAccount(id: string): void {
    this.compteId.set(Number(id) || 0);
    this.reloads.next();
  }

  protected setDate(which: 'debut' | 'fin', value: string): void {
    (which === 'debut' ? this.dateDebut : this.dateFin).set(value);
    this.reloads.next();
  }

  protected exportPdf(): void {
    void this.documents.download(
      'grand_livre',
      0,
      `grand-livre-${new Date().getFullYear()}.pdf`,
      documentParams({
        start_date: this.dateDebut(),
        end_date: this.dateFin(),
        compte_id: this.compteId() || null,
      }),
    );
  }
}
