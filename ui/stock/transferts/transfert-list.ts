import {
  ChangeDetectionStrategy,
  Component,
  OnInit,
  computed,
  inject,
  signal,
} from '@angular/core';
import { ToastrService } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { AuthService } from '../../core/session/auth.service';
import { grouped, groupedQuantity } from '../../shared/amounts';
import { Pager } from '../../shared/pager/pager';
import { PAGE_SIZE, pageCount, pageOf, rowNumber } from '../../shared/paging';
import type { ProductRecord } from '../../shared/product-record';
import { stockQuantity } from '../../shared/product-record';
import { ProductService } from '../catalogue/product.service';
import { TransferDocument } from './transfer-document';
import {
  EMPTY_LINE,
  articleCount,
  associatedShop,
  checkTransfer,
  documentDate,
  figures,
  filterTransfers,
  recap,
  shopOption,
  transferKey,
  withProduct,
  type DirectionFilter,
  type ShopCard,
  type Transfer,
  type TransferLine,
} from './transfer-model';
import { TransferPrintA4, TransferPrintTicket } from './transfer-print';
import { TransferService } from './transfer.service';

function bodyMessage(failure: unknown): string | undefined {
  const body = (failure as { error?: unknown } | null)?.error;
  const message = (body as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message !== '' ? message : undefined;
}

/**
 * Transfers that leave or enter the current shop: the list, a new transfer
 * executed at once by the service, and the transfer document on screen, on
 * A4 or on an 80 mm ticket.
 */
@Component({
  selector: 'app-transfert-list',
  imports: [Pager, TransferDocument, TransferPrintA4, TransferPrintTicket],
  templateUrl: './transfert-list.html',
  styleUrl: '../../shared/screens.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class TransfertList implements OnInit {
  private readonly transfers = inject(TransferService);
  private readonly products = inject(ProductService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);
  private readonly auth = inject(AuthService);

  protected readonly role = this.auth.getRole() ?? '';
  protected readonly financial = this.auth.canViewFinancials();

  protected readonly list = signal<Transfer[]>([]);
  protected readonly partners = signal<ShopCard[]>([]);
  protected readonly catalogue = signal<ProductRecord[]>([]);
  protected readonly direction = signal<DirectionFilter>('tous');
  protected readonly query = signal('');
  protected readonly page = signal(1);

  protected readonly shown = computed(() =>
    filterTransfers(this.list(), this.direction(), this.query()),
  );
  protected readonly pages = computed(() => pageCount(this.shown().length));
  protected readonly rows = computed(() => pageOf(this.shown(), this.page()));
  protected readonly totals = computed(() => figures(this.list()));

  // The creation dialog.
  protected readonly creating = signal(false);
  protected readonly destination = signal<number | null>(null);
  protected readonly note = signal('');
  protected readonly lines = signal<TransferLine[]>([EMPTY_LINE]);
  protected readonly sending = signal(false);
  protected readonly summary = computed(() => recap(this.lines()));
  protected readonly canSend = computed(
    () =>
      !this.sending() &&
      this.destination() !== null &&
      this.lines().some((l) => l.product !== null && l.quantite > 0),
  );
  private requestKey = transferKey();

  // The document dialog.
  protected readonly document = signal<Transfer | null>(null);
  protected readonly printFormat = signal<'a4' | 'ticket'>('a4');

  protected readonly money = grouped;
  protected readonly qty = groupedQuantity;
  protected readonly date = documentDate;
  protected readonly other = associatedShop;
  protected readonly articles = articleCount;
  protected readonly option = shopOption;
  protected readonly stockOf = stockQuantity;
  protected readonly numberOf = (index: number) => rowNumber(this.page(), index, PAGE_SIZE);

  ngOnInit(): void {
    this.loadTransfers();
    this.loadPartners();
    this.loadProducts();
  }

  protected loadTransfers(): void {
    this.busy.show();
    this.transfers
      .list()
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (list) => this.list.set(list),
        error: () =>
          this.toasts.error("Impossible de charger l'historique des transferts.", 'Erreur'),
      });
  }

  private loadPartners(): void {
    this.transfers.partners().subscribe({
      next: (shops) => this.partners.set(shops),
      error: () => console.warn('Impossible de charger les boutiques partenaires'),
    });
  }

  private loadProducts(): void {
    this.products.getProduits().subscribe({
      next: (list) => this.catalogue.set(list),
      error: () => console.warn('Impossible de charger le catalogue produits'),
    });
  }

  protected filterBy(direction: DirectionFilter): void {
    this.direction.set(direction);
    this.page.set(1);
  }

  protected searchFor(text: string): void {
    this.query.set(text);
    this.page.set(1);
  }

  protected goTo(page: number): void {
    this.page.set(Math.min(Math.max(1, page), this.pages()));
  }

  protected openCreation(): void {
    if (this.partners().length === 0) this.loadPartners();
    this.destination.set(null);
    this.note.set('');
    this.lines.set([EMPTY_LINE]);
    this.requestKey = transferKey();
    this.creating.set(true);
  }

  protected closeCreation(): void {
    if (!this.sending()) this.creating.set(false);
  }

  protected chooseDestination(value: string): void {
    this.destination.set(value === '' ? null : Number(value));
  }

  protected addLine(): void {
    this.lines.update((l) => [...l, EMPTY_LINE]);
  }

  protected removeLine(index: number): void {
    if (this.lines().length <= 1) {
      this.toasts.warning('Un transfert doit comporter au moins un article.', 'Attention');
      return;
    }
    this.lines.update((l) => l.filter((_, i) => i !== index));
  }

  protected chooseProduct(index: number, value: string): void {
    const product =
      value === '' ? null : (this.catalogue().find((p) => String(p.id) === value) ?? null);
    this.lines.update((l) => l.map((line, i) => (i === index ? withProduct(line, product) : line)));
  }

  protected setQuantity(index: number, value: string): void {
    const q = Number(value);
    this.lines.update((l) =>
      l.map((line, i) => (i === index ? { ...line, quantite: Number.isFinite(q) ? q : 0 } : line)),
    );
  }

  protected send(): void {
    const check = checkTransfer(this.destination(), this.lines(), this.note());
    if (!check.ok) {
      if (check.level === 'warning') this.toasts.warning(check.message, check.title);
      else this.toasts.error(check.message, check.title);
      return;
    }
    this.sending.set(true);
    this.transfers
      .send({ ...check.body, offline_id: this.requestKey })
      .pipe(finalize(() => this.sending.set(false)))
      .subscribe({
        next: (answer) => {
          this.toasts.success('Transfert inter-boutiques validé avec succès !', 'Succès');
          this.creating.set(false);
          this.loadTransfers();
          this.loadProducts();
          if (answer?.transfert) this.document.set(answer.transfert);
        },
        error: (failure: unknown) =>
          this.toasts.error(
            bodyMessage(failure) ??
              "Une erreur est survenue lors de l'enregistrement du transfert.",
            'Erreur',
          ),
      });
  }

  protected openDocument(row: Transfer): void {
    this.document.set(row);
    this.transfers.get(row.id).subscribe({
      next: (full) => {
        if (this.document()?.id === row.id) this.document.set(full);
      },
      error: () => console.warn('Utilisation données en cache'),
    });
  }

  protected print(format: 'a4' | 'ticket'): void {
    this.printFormat.set(format);
    setTimeout(() => window.print(), 200);
  }
}
