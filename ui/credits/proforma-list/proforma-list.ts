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
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { DocumentExport } from '../../core/documents/document-export.service';
import { BusyService } from '../../core/feedback/busy.service';
import { grouped } from '../../shared/amounts';
import { dayText, timeText } from '../../shared/dates';
import { Pager } from '../../shared/pager/pager';
import { pageCount, pageOf, rowNumber } from '../../shared/paging';
import { CreditsService } from '../credits.service';
import { amountOf, initialOf } from '../credit-file';
import { documentMatches, documentNumber, lineCount, type DocumentRow } from '../documents';
import { ConversionDialog } from './conversion-dialog';

/** "Factures Pro-forma & Devis": the quotes not yet converted, to print or to convert. */
@Component({
  selector: 'app-proforma-list',
  imports: [RouterLink, Pager, ConversionDialog],
  templateUrl: './proforma-list.html',
  styleUrls: ['../../shared/screens.css', '../credits.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ProformaList implements OnInit {
  private readonly credits = inject(CreditsService);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);
  private readonly documents = inject(DocumentExport);
  private readonly router = inject(Router);
  private readonly destroyRef = inject(DestroyRef);

  protected readonly rows = signal<DocumentRow[]>([]);
  protected readonly search = signal('');
  protected readonly page = signal(1);
  protected readonly converting = signal<DocumentRow | null>(null);

  protected readonly matching = computed(() =>
    this.rows().filter((r) => documentMatches(r, this.search())),
  );
  protected readonly pages = computed(() => pageCount(this.matching().length));
  protected readonly shown = computed(() => pageOf(this.matching(), this.page()));

  protected readonly money = (n: unknown) => grouped(amountOf(n));
  protected readonly amount = amountOf;
  protected readonly day = dayText;
  protected readonly time = timeText;
  protected readonly initial = initialOf;
  protected readonly lines = lineCount;
  protected readonly number = (row: DocumentRow) => documentNumber('PRO', row);
  protected readonly rowNumber = (index: number) => rowNumber(this.page(), index);

  ngOnInit(): void {
    this.load();
  }

  protected setSearch(text: string): void {
    this.search.set(text);
    this.page.set(1);
  }

  protected load(): void {
    this.busy.show('Traitement en cours...');
    this.credits
      .getProformas()
      .pipe(
        finalize(() => this.busy.hide()),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe({
        next: (rows) => this.rows.set(rows),
        error: () => this.toasts.error('Erreur de chargement des pro-formas', 'Erreur'),
      });
  }

  protected open(row: DocumentRow): void {
    void this.router.navigate(['/credits/detail', row.id]);
  }

  protected print(row: DocumentRow, event: Event): void {
    event.stopPropagation();
    void this.documents.print('proforma', row.id);
  }

  protected download(row: DocumentRow, event: Event): void {
    event.stopPropagation();
    void this.documents.download('proforma', row.id, `proforma_${row.id}.pdf`);
  }

  protected convert(row: DocumentRow, event: Event): void {
    event.stopPropagation();
    this.converting.set(row);
  }

  protected converted(sale: number | string): void {
    this.converting.set(null);
    this.load();
    void this.router.navigate(['/produits/facture', sale]);
  }
}
