import {
  ChangeDetectionStrategy,
  Component,
  OnInit,
  computed,
  inject,
  signal,
} from '@angular/core';
import { RouterLink } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { finalize, forkJoin } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { AuthService } from '../../core/session/auth.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import { PAGE_SIZE, pageCount, pageOf, rowNumber } from '../../shared/paging';
import { catalogueKey, indexed, search, type Searchable } from '../catalogue/catalogue-search';
import {
  FALLBACK_CATEGORY,
  ProductService,
  type StockValuation,
  type TopSeller,
} from '../catalogue/product.service';
import {
  categoryName,
  numberOrNull,
  referenceText,
  stockQuantity,
  stockState,
  type CategoryRecord,
  type ProductRecord,
} from '../../shared/product-record';
import { grouped } from '../../shared/amounts';
import { BranchAvailabilityDialog } from './branch-availability-dialog';
import { StockAdjustmentDialog } from './stock-adjustment-dialog';
import { ValuationCard } from './valuation-card';
import { Pager } from '../../shared/pager/pager';
import { saveFile } from '../../core/documents/save-file';
import { CsvImportDialog } from '../csv/csv-import-dialog';
import { CSV_TYPE } from '../csv/csv-writer';
import { stockExport, type ExportMode } from '../csv/stock-export';

type Dialog =
  | { readonly kind: 'trash'; readonly product: ProductRecord }
  | { readonly kind: 'restore'; readonly product: ProductRecord }
  | { readonly kind: 'adjust'; readonly product: ProductRecord }
  | { readonly kind: 'branches'; readonly product: ProductRecord };

const MANAGERS = ['admin', 'admin1', 'gestionnaire'];
const VALUATION_READERS = [...MANAGERS, 'comptable'];

/**
 * The catalogue: the shop's products with their stock and prices, the trash,
 * the top sellers and the stock's worth. The whole list is in memory; a
 * keystroke filters precomputed keys and only the page's rows are drawn.
 */
@Component({
  selector: 'app-prod-list',
  imports: [
    RouterLink,
    Pager,
    ValuationCard,
    StockAdjustmentDialog,
    BranchAvailabilityDialog,
    CsvImportDialog,
  ],
  host: { '(document:click)': 'exportMenu.set(false)' },
  templateUrl: './prod-list.html',
  styleUrl: '../../shared/screens.css',
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class ProdList implements OnInit {
  private readonly products = inject(ProductService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);
  private readonly natures = inject(NatureLoader);
  private readonly role = inject(AuthService).getRole() ?? '';

  protected readonly isManager = MANAGERS.includes(this.role);
  protected readonly seesValuation = VALUATION_READERS.includes(this.role);
  protected readonly unit = this.natures.getUnitLabel();

  protected readonly trashView = signal(false);
  private readonly catalogueIndex = signal<Searchable<ProductRecord>[]>([]);
  private readonly trashIndex = signal<Searchable<ProductRecord>[]>([]);
  protected readonly query = signal('');
  protected readonly page = signal(1);
  protected readonly topSellers = signal<TopSeller[]>([]);
  protected readonly valuation = signal<StockValuation | null>(null);
  protected readonly categories = signal<CategoryRecord[]>([FALLBACK_CATEGORY]);
  protected readonly dialog = signal<Dialog | null>(null);
  protected readonly restoreQuantity = signal(0);
  protected readonly exportMenu = signal(false);
  /** The import dialog; opening or closing it starts it afresh. */
  protected readonly importOpen = signal(false);

  protected readonly shown = computed(() =>
    search(this.trashView() ? this.trashIndex() : this.catalogueIndex(), this.query()),
  );
  protected readonly pages = computed(() => pageCount(this.shown().length));
  protected readonly rows = computed(() => pageOf(this.shown(), this.page()));
  protected readonly searching = computed(() => this.query().trim() !== '');

  protected readonly refText = referenceText;
  protected readonly categoryOf = categoryName;
  protected readonly quantityOf = stockQuantity;
  protected readonly stateOf = (p: ProductRecord) => stockState(stockQuantity(p));
  protected readonly priceOf = (p: ProductRecord) =>
    grouped(numberOrNull(p.stock?.prix_vente) ?? 0);
  protected readonly grouped = grouped;
  protected readonly numberOf = (index: number) => rowNumber(this.page(), index, PAGE_SIZE);

  ngOnInit(): void {
    this.loadEverything();
  }

  private loadEverything(): void {
    this.busy.show();
    forkJoin({
      produits: this.products.getProduits(),
      categories: this.products.categoriesOr([FALLBACK_CATEGORY]),
    })
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: ({ produits, categories }) => {
          this.catalogueIndex.set(indexed(produits, catalogueKey));
          this.categories.set(categories);
        },
        error: (failure: unknown) => console.error('Chargement du catalogue impossible', failure),
      });
    this.products.topSellers().subscribe({
      next: (list) => this.topSellers.set(list.slice(0, 4)),
      error: () => this.topSellers.set([]),
    });
    this.loadValuation();
  }

  protected loadCatalogue(): void {
    this.products.getProduits().subscribe({
      next: (list) => this.catalogueIndex.set(indexed(list, catalogueKey)),
      error: (failure: unknown) => console.error('Chargement du catalogue impossible', failure),
    });
  }

  protected loadValuation(): void {
    this.products.valuation().subscribe({
      next: (v) => this.valuation.set(v),
      error: () => console.warn('Impossible de charger la valorisation de stock'),
    });
  }

  private loadTrash(): void {
    this.busy.show();
    this.products
      .getTrashed()
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: (list) => this.trashIndex.set(indexed(list, catalogueKey)),
        error: (failure: unknown) =>
          console.error('Chargement de la corbeille impossible', failure),
      });
  }

  protected searchFor(text: string): void {
    this.query.set(text);
    this.page.set(1);
  }

  protected goTo(page: number): void {
    this.page.set(Math.min(Math.max(1, page), this.pages()));
  }

  protected toggleTrash(): void {
    const toTrash = !this.trashView();
    this.trashView.set(toTrash);
    this.query.set('');
    this.page.set(1);
    if (toTrash) this.loadTrash();
    else this.loadCatalogue();
  }

  protected productImage(p: { image?: string | null }): string {
    return this.natures.getProductImage(p.image);
  }

  protected pictureFailed(event: Event): void {
    const img = event.target as HTMLImageElement;
    const fallback = this.natures.getDefaultProductImage();
    if (img.src !== fallback) img.src = fallback;
  }

  protected open(kind: Dialog['kind'], product: ProductRecord): void {
    if (kind === 'restore') this.restoreQuantity.set(stockQuantity(product));
    this.dialog.set({ kind, product });
  }

  protected imported(): void {
    this.importOpen.set(false);
    this.loadCatalogue();
    this.loadValuation();
  }

  protected toggleExportMenu(event: Event): void {
    event.stopPropagation();
    this.exportMenu.update((open) => !open);
  }

  /** The stock file of the whole loaded catalogue, whatever the search shows. */
  protected exportStock(mode: ExportMode): void {
    this.exportMenu.set(false);
    const products = this.catalogueIndex().map((e) => e.item);
    const today = new Date().toISOString().slice(0, 10);
    const out = stockExport(products, this.unit, mode, today);
    if (out.kind === 'no-product') {
      this.toasts.warning("Aucun produit disponible pour l'exportation.", 'Export Stock');
      return;
    }
    if (out.kind === 'nothing-in-stock') {
      this.toasts.info(
        'Aucun produit actuellement en stock (quantité > 0) à exporter.',
        'Stock Vide',
      );
      return;
    }
    saveFile(new Blob([out.text], { type: CSV_TYPE }), out.fileName);
    this.toasts.success(`${out.count} produit(s) exporté(s) avec succès !`, 'Export Stock Réussi');
  }

  protected close(): void {
    this.dialog.set(null);
  }

  protected moveToTrash(product: ProductRecord): void {
    this.busy.show();
    this.products
      .trashProduit(product.id)
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: () => {
          this.toasts.success('Produit déplacé vers la corbeille', 'Succès');
          this.close();
          this.loadCatalogue();
        },
        error: () => this.toasts.error('Erreur lors de la suppression', 'Erreur'),
      });
  }

  protected typeRestoreQuantity(value: string, product: ProductRecord): void {
    const q = Number(value);
    this.restoreQuantity.set(q);
    if (q < 0) this.toasts.warning('Veuillez entrer une quantité positive', 'Données manquantes');
    else if (q > stockQuantity(product))
      this.toasts.warning(
        'Veuillez entrer une quantité inférieure ou égale à la quantité disponible',
        'Données manquantes',
      );
  }

  protected restore(product: ProductRecord): void {
    this.busy.show();
    this.products
      .restoreProduit(product.id, this.restoreQuantity())
      .pipe(finalize(() => this.busy.hide()))
      .subscribe({
        next: () => {
          this.toasts.success('Produit restauré avec succès', 'Succès');
          this.close();
          this.loadTrash();
        },
        error: () => this.toasts.error('Erreur lors de la restauration', 'Erreur'),
      });
  }

  protected adjusted(): void {
    this.close();
    this.loadCatalogue();
    this.loadValuation();
  }
}
