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
import { ActivatedRoute, Router, RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Subscription, distinctUntilChanged, finalize, map } from 'rxjs';

import { DocumentExport } from '../../core/documents/document-export.service';
import { BusyService } from '../../core/feedback/busy.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import { grouped, groupedQuantity } from '../../shared/amounts';
import {
  dayText,
  dayTimeText,
  isoDay,
  longDayText,
  shortDayText,
  timeText,
} from '../../shared/dates';
import { Pager } from '../../shared/pager/pager';
import { pageCount, pageOf } from '../../shared/paging';
import { CreditsService } from '../credits.service';
import {
  amountOf,
  creditFigures,
  initialOf,
  isPasserBy,
  movementKind,
  paymentsCount,
  statusBadge,
  type CreditFile,
  type CreditFileLine,
  type FileMovement,
} from '../credit-file';
import { CreditStatementPrint } from './credit-statement-print';
import { InstallmentDialog, type InstallmentTarget } from './installment-dialog';

export type DetailTab = 'articles' | 'versements' | 'stock';

/** Rows of a page of the stock traceability tab. */
const MOVEMENTS_PAGE = 5;

function bodyMessage(failure: unknown): string | undefined {
  const body = (failure as { error?: unknown } | null)?.error;
  const message = (body as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message !== '' ? message : undefined;
}

/**
 * One sale's file: a credit sale with its payments, a firm sale as a
 * delivery note, or a proforma with its conversion into a sale.
 */
@Component({
  selector: 'app-credit-detail',
  imports: [RouterLink, Pager, InstallmentDialog, CreditStatementPrint],
  templateUrl: './credit-detail.html',
  styleUrls: ['../../shared/screens.css', '../credits.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class CreditDetail implements OnInit {
  private readonly credits = inject(CreditsService);
  private readonly busy = inject(BusyService);
  private readonly toasts = inject(ToastrService);
  private readonly documents = inject(DocumentExport);
  private readonly natures = inject(NatureLoader);
  private readonly router = inject(Router);
  private readonly route = inject(ActivatedRoute);
  private readonly destroyRef = inject(DestroyRef);
  private reading: Subscription | null = null;

  protected readonly openedAt = new Date();
  protected readonly id = signal(0);
  protected readonly file = signal<CreditFile | null>(null);
  protected readonly movements = signal<FileMovement[]>([]);
  protected readonly tab = signal<DetailTab>('articles');
  protected readonly movementsPage = signal(1);
  protected readonly installmentOpen = signal(false);
  protected readonly dialog = signal<'convert' | 'invoice' | 'receipt' | null>(null);
  protected readonly converting = signal(false);
  private invoiceId: number | string | null = null;

  protected readonly figures = computed(() => {
    const f = this.file();
    return f ? creditFigures(f) : null;
  });
  protected readonly badge = computed(() => {
    const g = this.figures();
    return g ? statusBadge(g) : '';
  });
  protected readonly paymentsTab = computed(() => {
    const f = this.file();
    const g = this.figures();
    return f && g ? paymentsCount(f, g) : 0;
  });
  protected readonly movementPages = computed(() =>
    pageCount(this.movements().length, MOVEMENTS_PAGE),
  );
  protected readonly shownMovements = computed(() =>
    pageOf(this.movements(), this.movementsPage(), MOVEMENTS_PAGE),
  );
  protected readonly target = computed<InstallmentTarget | null>(() => {
    const f = this.file();
    const g = this.figures();
    return f && g ? { id: f.id, customer: f.client?.nom ?? '', balance: g.remaining } : null;
  });

  protected readonly money = (n: unknown) => grouped(amountOf(n));
  protected readonly quantity = (n: unknown) => groupedQuantity(amountOf(n));
  protected readonly day = dayText;
  protected readonly dayTime = dayTimeText;
  protected readonly longDay = longDayText;
  protected readonly shortDay = shortDayText;
  protected readonly time = timeText;
  protected readonly initial = initialOf;
  protected readonly kind = movementKind;

  ngOnInit(): void {
    this.route.paramMap
      .pipe(
        map((params) => Number(params.get('id'))),
        distinctUntilChanged(),
        takeUntilDestroyed(this.destroyRef),
      )
      .subscribe((id) => {
        this.id.set(id);
        this.tab.set('articles');
        this.load();
      });
  }

  protected customerName(f: CreditFile): string {
    return isPasserBy(f.client?.nom) ? 'Client de passage' : (f.client?.nom ?? '');
  }

  protected lineImage(line: CreditFileLine): string {
    return this.natures.getProductImage(line.produit?.image);
  }

  protected pictureFailed(event: Event): void {
    const img = event.target as HTMLImageElement;
    const fallback = this.natures.getDefaultProductImage();
    if (img.src !== fallback) img.src = fallback;
  }

  protected reference(line: CreditFileLine): string {
    return line.produit?.reference || String(line.produit?.id ?? '');
  }

  protected movementName(m: FileMovement): string {
    return m.produit?.nom || m.description || 'Article Vendu';
  }

  private documentType(): 'proforma' | 'recu_credit' {
    return this.figures()?.proforma ? 'proforma' : 'recu_credit';
  }

  protected print(): void {
    void this.documents.print(this.documentType(), this.id());
  }

  protected downloadPdf(): void {
    const type = this.documentType();
    void this.documents.download(type, this.id(), `${type}_${this.id()}_${isoDay(new Date())}.pdf`);
  }

  protected openInstallment(): void {
    this.installmentOpen.set(true);
  }

  /** A recorded installment: the file again, then its receipt on offer. */
  protected installmentRecorded(): void {
    this.installmentOpen.set(false);
    this.load();
    this.dialog.set('receipt');
  }

  protected printReceipt(): void {
    this.dialog.set(null);
    void this.documents.print('recu_credit', this.id());
  }

  protected downloadReceipt(): void {
    this.dialog.set(null);
    void this.documents.download(
      'recu_credit',
      this.id(),
      `recu_credit_${this.id()}_${isoDay(new Date())}.pdf`,
    );
  }

  protected closeDialog(): void {
    this.dialog.set(null);
  }

  protected askConversion(): void {
    this.dialog.set('convert');
  }

  protected confirmConversion(): void {
    if (this.converting()) return;
    this.converting.set(true);
    this.credits
      .convertProforma(this.id(), { type_paiement: 'contant', montant_avance: 0 })
      .pipe(finalize(() => this.converting.set(false)))
      .subscribe({
        next: (answer) => {
          this.toasts.success('Bordereau converti en vente avec succès !', 'Succès');
          this.dialog.set(null);
          this.load();
          const factID = answer?.factID;
          if (factID !== null && factID !== undefined && factID !== '') {
            this.invoiceId = factID;
            this.dialog.set('invoice');
          }
        },
        error: (failure: unknown) => {
          this.dialog.set(null);
          this.toasts.error(bodyMessage(failure) ?? 'Erreur lors de la conversion', 'Erreur');
        },
      });
  }

  protected openInvoice(): void {
    this.dialog.set(null);
    if (this.invoiceId !== null) void this.router.navigate(['/clients/facture', this.invoiceId]);
  }

  private load(): void {
    // A late answer for the file left behind must not replace this one.
    this.reading?.unsubscribe();
    const id = this.id();
    this.busy.show();
    this.reading = this.credits
      .getFile(id)
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (file) => {
          this.file.set(file);
          // Offline with no copy kept, the read answers nothing: as unreadable as a failure.
          if (file) this.loadMovements(id);
          else this.toasts.error('Erreur de chargement des détails du dossier', 'Erreur');
        },
        error: () => {
          this.file.set(null);
          this.toasts.error('Erreur de chargement des détails du dossier', 'Erreur');
        },
      });
  }

  private loadMovements(id: number): void {
    this.credits
      .getMovements(id)
      .pipe(takeUntilDestroyed(this.destroyRef))
      .subscribe({
        next: (list) => {
          if (this.id() !== id) return;
          this.movements.set(list);
          this.movementsPage.set(1);
        },
        error: (failure: unknown) => {
          console.error('Lecture des mouvements de stock impossible', failure);
          if (this.id() === id) this.movements.set([]);
        },
      });
  }
}
