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
import { EMPTY, Subject, catchError, finalize, switchMap } from 'rxjs';

import { DataService } from '../../core/data/data.service';
import { DocumentExport } from '../../core/documents/document-export.service';
import { saveFile } from '../../core/documents/save-file';
import { grouped } from '../../shared/amounts';
import { dayText } from '../../shared/dates';
import { Pager } from '../../shared/pager/pager';
import { pageCount, pageOf } from '../../shared/paging';
import { AccountingService } from '../accounting.service';
import {
  amountOf,
  optionLabel,
  periodOf,
  printedAt,
  type Account,
  type Entry,
  type EntryLine,
  type Journal,
} from '../books';
import {
  EMPTY_LINE,
  balanceStatus,
  canValidate,
  entryAmountText,
  entryBody,
  entryRefusal,
  entryTotals,
  freshDraft,
  newEntryKey,
  type EntryDraft,
  type FormLine,
} from '../entry';
import { failureMessage } from '../failure-text';
import { documentParams } from '../query';
import { BooksPrintHead } from '../print-head';

/** Entry cards drawn at once; the service's first page may hold a hundred. */
const ENTRIES_PER_PAGE = 20;

/** The general journal: entries by journal, period and text, their PDF and file exports, and the manual entry. */
@Component({
  selector: 'app-journal-ecritures',
  imports: [Pager, BooksPrintHead],
  templateUrl: './journal-ecritures.html',
  styleUrls: ['../../shared/screens.css', '../accounting.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class JournalEcritures implements OnInit {
  private readonly books = inject(AccountingService);
  private readonly toasts = inject(ToastrService);
  private readonly documents = inject(DocumentExport);
  private readonly data = inject(DataService);
  private readonly destroyRef = inject(DestroyRef);
  private readonly reloads = new Subject<void>();

  protected readonly year = new Date().getFullYear();
  protected readonly printLine = `Boutique : ${this.data.getCurrentBoutique().nom || 'Ma Boutique'} • Imprimé le ${printedAt(new Date())}`;

  protected readonly journals = signal<Journal[]>([]);
  protected readonly accounts = signal<Account[]>([]);
  protected readonly entries = signal<Entry[]>([]);
  protected readonly journalId = signal('');
  protected readonly dateDebut = signal('');
  protected readonly dateFin = signal('');
  protected readonly search = signal('');
  protected readonly page = signal(1);
  protected readonly pages = computed(() => pageCount(this.entries().length, ENTRIES_PER_PAGE));
  protected readonly shown = computed(() => pageOf(this.entries(), this.page(), ENTRIES_PER_PAGE));

  protected readonly dialogOpen = signal(false);
  protected readonly draft = signal<EntryDraft>(freshDraft(new Date()));
  protected readonly totals = computed(() => entryTotals(this.draft().lignes));
  protected readonly status = computed(() => balanceStatus(this.totals()));
  protected readonly validable = computed(() => canValidate(this.totals()));
  protected readonly posting = signal(false);
  /** The key of the content on screen; an edit drops it, so a changed entry is a new one. */
  private entryKey: string | null = null;

  protected readonly money = (n: unknown) => grouped(amountOf(n));
  protected readonly entryMoney = entryAmountText;
  protected readonly day = dayText;
  protected readonly option = optionLabel;

  ngOnInit(): void {
    this.books
      .getJournals()
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({ next: (j) => this.journals.set(j), error: () => undefined });
    this.books
      .getAccounts()
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({ next: (a) => this.accounts.set(a), error: () => undefined });
    this.reloads
      .pipe(
        switchMap(() =>
          this.books
            .getEntries({
              journal_id: this.journalId(),
              date_debut: this.dateDebut(),
              date_fin: this.dateFin(),
              search: this.search(),
            })
            .pipe(
              catchError(() => {
                this.toasts.error('Erreur lors du chargement des écritures.', 'Erreur');
                return EMPTY;
              }),
            ),
        ),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe((entries) => {
        this.entries.set(entries);
        this.page.set(1);
      });
    this.reloads.next();
  }

  protected setFilter(which: 'journal' | 'debut' | 'fin' | 'search', value: string): void {
    const target = {
      journal: this.journalId,
      debut: this.dateDebut,
      fin: this.dateFin,
      search: this.search,
    }[which];
    target.set(value);
    this.reloads.next();
  }

  /** The account and title of a line, and its own label in parentheses when it differs from the entry's. */
  protected lineTitle(entry: Entry, line: EntryLine): string {
    const account = `${line.compte?.libelle ?? ''}`;
    const own = line.libelle ?? '';
    return own !== '' && own !== entry.libelle ? `${account} (${own})` : account;
  }

  protected side(value: unknown): string {
    const n = amountOf(value);
    return n === 0 ? '-' : grouped(n);
  }

  protected exportPdf(): void {
    void this.documents.download(
      'journal',
      0,
      `journal-${new Date().getFullYear()}.pdf`,
      documentParams({
        start_date: this.dateDebut(),
        end_date: this.dateFin(),
        journal_id: this.journalId(),
        search: this.search(),
      }),
    );
  }

  /** The entries of the chosen period as the accountants' exchange file. */
  protected exportEntriesFile(): void {
    const period = periodOf(this.dateDebut(), this.dateFin());
    this.books
      .getEntriesFile(period)
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({
        next: (file) =>
          saveFile(
            file,
            `FEC_${period.date_debut ?? 'origine'}_${period.date_fin ?? 'ce-jour'}.csv`,
          ),
        error: () => this.toasts.error("Erreur lors de l'export FEC.", 'Erreur'),
      });
  }

  protected openDialog(): void {
    this.draft.set(freshDraft(new Date()));
    this.entryKey = null;
    this.dialogOpen.set(true);
  }

  protected editDraft(change: Partial<EntryDraft>): void {
    this.draft.update((d) => ({ ...d, ...change }));
    this.entryKey = null;
  }

  protected editLine(index: number, change: Partial<FormLine>): void {
    this.editDraft({
      lignes: this.draft().lignes.map((l, i) => (i === index ? { ...l, ...change } : l)),
    });
  }

  protected addLine(): void {
    this.editDraft({ lignes: [...this.draft().lignes, EMPTY_LINE] });
  }

  protected removeLine(index: number): void {
    if (this.draft().lignes.length <= 2) return;
    this.editDraft({ lignes: this.draft().lignes.filter((_, i) => i !== index) });
  }

  protected validate(): void {
    if (this.posting()) return;
    const draft = this.draft();
    const refusal = entryRefusal(draft);
    if (refusal) {
      if (refusal.kind === 'error') this.toasts.error(refusal.text, 'Erreur');
      else this.toasts.warning(refusal.text, 'Attention');
      return;
    }
    this.entryKey ??= newEntryKey();
    this.posting.set(true);
    this.books
      .createEntry(entryBody(draft, this.entryKey))
      .pipe(
        finalize(() => this.posting.set(false)),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: () => {
          this.toasts.success('Écriture comptable enregistrée avec succès.', 'Succès');
          this.entryKey = null;
          this.dialogOpen.set(false);
          this.reloads.next();
        },
        error: (failure: unknown) =>
          this.toasts.error(failureMessage(failure, "Erreur lors de l'enregistrement."), 'Erreur'),
      });
  }
}
