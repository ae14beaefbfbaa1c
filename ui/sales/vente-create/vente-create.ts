import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  NgZone,
  OnInit,
  computed,
  inject,
  signal,
} from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule } from '@angular/forms';
import { Router } from '@angular/router';
import { ToastrService, type IndividualConfig } from 'ngx-toastr';
import { finalize } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import { pageCount, pageOf } from '../../shared/paging';
import { grouped } from '../../shared/amounts';
import { stockQuantity, type ProductRecord } from '../../shared/product-record';
import { Pager } from '../../shared/pager/pager';
import {
  EMPTY_SCAN,
  filterEntries,
  handleBarcodeScan,
  posEntry,
  processScannedBarcode,
  type PosEntry,
  type ScanState,
} from '../cart/barcode-scan';
import {
  getPrice,
  lineTotal,
  addOne,
  deleteLine,
  setQuantity,
  removeOne,
  addProduct,
  repriced,
  withUnitAmount,
  type CartChange,
  type CartLine,
  type PricingMode,
} from '../cart/cart-lines';
import {
  NO_DISCOUNT,
  calculateTotal,
  clampPercentage,
  switchRemiseType,
  thawed,
  typedReduction,
  type DiscountState,
  type RemiseType,
} from '../cart/cart-totals';
import {
  CASH_PRESETS,
  PAYMENT_METHODS,
  amount,
  monnaieRendue,
  resteAPayer,
  setPaymentMethod,
  type MoyenPaiement,
  type PaymentMethod,
  type PaymentState,
} from '../cart/payment';
import { saleProblem } from '../cart/sale-checks';
import {
  defaultSaleDate,
  proformaRecord,
  saleRecord,
  shownSaleDate,
  type CustomerFields,
  type ProformaRecord,
  type SaleRecord,
} from '../cart/sale-record';
import { SalesService, type SaleAnswer } from '../sales.service';
import { ScanTones } from './scan-tones';

type Dialog =
  | { readonly kind: 'facture'; readonly factID: number | string | null | undefined }
  | { readonly kind: 'vider' };

const OFFLINE_SALE_TEXT =
  'Vente enregistrée en mode hors-ligne. Elle sera synchronisée automatiquement dès le retour de la connexion.';
const PERCENT_PRESETS = [5, 10, 15, 20, 25] as const;
const TEXT_FIELDS = new Set(['INPUT', 'TEXTAREA', 'SELECT']);
/**
 * Toasts of the cart's quick actions: no progress bar, whose timer repaints
 * the page every few milliseconds while a scanner fires article after article.
 */
const QUICK: Partial<IndividualConfig> = { progressBar: false };

/**
 * The point of sale: pick products (click or scanner), adjust the cart,
 * name the customer, take the payment and record the sale or a proforma.
 * The whole product list is in memory so a scan never waits on the service.
 */
@Component({
  selector: 'app-vente-create',
  imports: [Pager, ReactiveFormsModule],
  templateUrl: './vente-create.html',
  styleUrls: ['../../shared/screens.css', './vente-create.css'],
  changeDetection: ChangeDetectionStrategy.OnPush,
})
export class VenteCreate implements OnInit {
  private readonly sales = inject(SalesService);
  private readonly toasts = inject(ToastrService);
  private readonly busy = inject(BusyService);
  private readonly router = inject(Router);
  private readonly natures = inject(NatureLoader);
  private readonly tones = inject(ScanTones);
  private readonly zone = inject(NgZone);
  private readonly destroyRef = inject(DestroyRef);
  private readonly host: ElementRef<HTMLElement> = inject(ElementRef);

  // Imported values are wrapped rather than assigned bare: the test runner's
  // module transform leaves a bare imported name in a field initialiser unresolved.
  protected readonly paymentMethods: readonly PaymentMethod[] = [...PAYMENT_METHODS];
  protected readonly cashPresets: readonly number[] = [...CASH_PRESETS];
  protected readonly percentPresets = PERCENT_PRESETS;
  protected readonly grouped = (value: number) => grouped(value);
  protected readonly stockOf = (p: ProductRecord) => stockQuantity(p);
  protected readonly lineTotal = (l: CartLine) => lineTotal(l);

  private readonly produitsOriginal = signal<PosEntry[]>([]);
  protected readonly query = signal('');
  private readonly produits = computed(() => filterEntries(this.produitsOriginal(), this.query()));
  protected readonly currentPage = signal(1);
  protected readonly totalPages = computed(() => pageCount(this.produits().length));
  protected readonly paginatedProduits = computed(() =>
    pageOf(this.produits(), this.currentPage()).map((e) => e.item),
  );
  protected readonly loaded = signal(false);

  protected readonly produitsVente = signal<CartLine[]>([]);
  protected readonly pricingMode = signal<PricingMode>('detail');
  protected readonly discount = signal<DiscountState>(NO_DISCOUNT);
  protected readonly totals = computed(() => calculateTotal(this.produitsVente(), this.discount()));
  protected readonly inCart = computed(
    () => new Set(this.produitsVente().map((l) => l.produits.id)),
  );

  protected readonly payment = signal<PaymentState>({
    typePaiement: 'contant',
    moyenPaiement: 'especes',
    montantRecu: 0,
  });
  protected readonly montantAvance = signal(0);
  protected readonly monnaie = computed(() =>
    monnaieRendue(
      this.payment().typePaiement,
      this.payment().montantRecu,
      this.totals().montantTotal,
    ),
  );
  protected readonly reste = computed(() =>
    resteAPayer(this.payment().typePaiement, this.montantAvance(), this.totals().montantTotal),
  );

  /** Set once when the screen opens; successive sales keep it unless another is picked. */
  protected readonly date = signal(defaultSaleDate(new Date()));
  protected readonly shownDate = computed(() => shownSaleDate(this.date()));
  protected readonly pickingDate = signal(false);

  protected readonly customer = new FormGroup({
    client_nom: new FormControl('', { nonNullable: true }),
    numero: new FormControl('', { nonNullable: true }),
    adresse: new FormControl('', { nonNullable: true }),
  });

  protected readonly cartOpen = signal(false);
  protected readonly helpOpen = signal(false);
  protected readonly dialog = signal<Dialog | null>(null);
  /** A submission in flight: a second F4 (or click) waits for its answer. */
  protected readonly submitting = signal(false);

  private scan: ScanState = { ...EMPTY_SCAN };

  ngOnInit(): void {
    this.loadProducts();
    this.listenToKeys();
    setTimeout(() => this.tones.prepare());
  }

  /**
   * Keys are heard outside Angular's zone: a scanner's characters only fill
   * the buffer, and checking the whole page for each of them would delay the
   * repaint that the closing Enter asks for. Keys that change the screen
   * come back into the zone.
   */
  private listenToKeys(): void {
    this.zone.runOutsideAngular(() => {
      const listener = (event: KeyboardEvent) => this.handleKey(event);
      window.addEventListener('keydown', listener);
      this.destroyRef.onDestroy(() => window.removeEventListener('keydown', listener));
    });
  }

  private loadProducts(): void {
    this.sales.getProduits().subscribe({
      next: (list) => {
        this.produitsOriginal.set(list.map(posEntry));
        this.currentPage.set(1);
        this.loaded.set(true);
      },
      error: () => {
        this.produitsOriginal.set([]);
        this.loaded.set(true);
        this.toasts.error('Erreur de chargement des produits', 'Erreur');
      },
    });
  }

  // Table

  protected priceOf(p: ProductRecord): number {
    return getPrice(p, this.pricingMode());
  }

  protected productImage(p: ProductRecord): string {
    return this.natures.getProductImage(p.image);
  }

  protected pictureFailed(event: Event): void {
    const img = event.target as HTMLImageElement;
    const fallback = this.natures.getDefaultProductImage();
    if (img.src !== fallback) img.src = fallback;
  }

  protected applyFilter(text: string): void {
    this.query.set(text);
    this.currentPage.set(1);
  }

  protected changePage(page: number): void {
    this.currentPage.set(Math.min(Math.max(1, page), this.totalPages()));
  }

  protected changePricingMode(mode: PricingMode): void {
    this.pricingMode.set(mode);
    this.produitsVente.update((lines) => repriced(lines, mode));
    this.discount.update(thawed);
    this.toasts.info(
      mode === 'gros' ? 'Mode tarification : Grossiste' : 'Mode tarification : Détail',
    );
  }

  // Cart

  protected addToCart(p: ProductRecord): void {
    this.apply(addProduct(this.produitsVente(), p, this.pricingMode()));
  }

  protected incrementLine(index: number): void {
    this.apply(addOne(this.produitsVente(), index));
  }

  protected decrementLine(index: number): void {
    this.apply(removeOne(this.produitsVente(), index));
  }

  protected removeLine(index: number): void {
    this.apply(deleteLine(this.produitsVente(), index));
  }

  protected setLineQuantity(index: number, typed: string): void {
    this.apply(setQuantity(this.produitsVente(), index, typed));
  }

  protected setUnitAmount(
    index: number,
    field: 'remise_unitaire' | 'surplus_unitaire',
    typed: string,
  ): void {
    this.produitsVente.update((lines) => withUnitAmount(lines, index, field, typed));
    this.discount.update(thawed);
  }

  private apply(change: CartChange): void {
    this.produitsVente.set(change.lines);
    this.discount.update(thawed);
    const o = change.outcome;
    if (o.kind === 'added')
      this.afterPaint(() => this.toasts.success(`${o.nom} ajouté au panier`, '', QUICK));
    else if (o.kind === 'insufficient') this.toasts.warning('Stock insuffisant');
    else if (o.kind === 'out-of-stock') this.toasts.error('Rupture de stock');
    else if (o.kind === 'limited')
      this.toasts.warning(`Stock insuffisant. Disponible : ${o.stock}`);
  }

  /**
   * Feedback that can wait one frame: the cart repaints first, so a scanner
   * firing article after article never waits on toast creation.
   */
  private afterPaint(feedback: () => void): void {
    if (typeof requestAnimationFrame === 'function')
      requestAnimationFrame(() => setTimeout(feedback));
    else setTimeout(feedback);
  }

  protected toggleCart(): void {
    this.cartOpen.update((open) => !open);
  }

  protected viderPanier(): void {
    if (this.produitsVente().length === 0) return;
    this.dialog.set({ kind: 'vider' });
  }

  protected confirmVider(): void {
    this.dialog.set(null);
    this.produitsVente.set([]);
    this.discount.update(thawed);
    this.toasts.info('Panier vidé');
  }

  // Global discount

  protected setRemiseType(to: RemiseType): void {
    this.discount.update((d) => switchRemiseType(d, this.totals(), to));
  }

  protected typeReduction(typed: string): void {
    const extraReduction = typedReduction(this.totals(), typed);
    this.discount.update((d) => ({ ...d, extraReduction }));
  }

  protected setPercentage(typed: string | number): void {
    const remisePourcentage = clampPercentage(typed);
    this.discount.set({ remiseType: 'pourcentage', remisePourcentage, extraReduction: 0 });
  }

  // Payment

  protected setPaymentMethod(m: MoyenPaiement): void {
    this.payment.update((p) => setPaymentMethod(p, m, this.totals().montantTotal));
  }

  protected setMontantRecu(typed: string | number): void {
    const montantRecu = amount(typed);
    this.payment.update((p) => ({ ...p, montantRecu }));
  }

  protected setMontantAvance(typed: string): void {
    this.montantAvance.set(amount(typed));
  }

  protected pickDate(value: string): void {
    if (value) this.date.set(value);
    this.pickingDate.set(false);
  }

  // Submission

  protected recordSale(): void {
    if (this.submitting()) return;
    this.applyFocusedField();
    if (this.produitsVente().length === 0) {
      this.toasts.error('Le panier est vide', 'Erreur');
      return;
    }
    const payment = this.payment();
    if (
      this.refused(
        saleProblem(this.totals(), {
          typePaiement: payment.typePaiement,
          montantAvance: this.montantAvance(),
        }),
      )
    )
      return;
    const record = saleRecord(this.totals(), this.date(), this.customerFields(), {
      typePaiement: payment.typePaiement,
      moyenPaiement: payment.moyenPaiement,
      montantRecu: payment.montantRecu,
      montantAvance: this.montantAvance(),
    });
    this.submit(record, {
      next: (answer) => {
        if (answer.is_offline) {
          this.recordedOffline(answer);
          return;
        }
        this.cartOpen.set(false);
        this.reset();
        if (record.type_paiement === 'credit')
          void this.router.navigate(['/credits/detail', answer.venteID]);
        else this.dialog.set({ kind: 'facture', factID: answer.factID });
      },
      error: () => this.toasts.error('Erreur lors de la validation', 'Erreur'),
    });
  }

  protected recordProforma(): void {
    if (this.submitting()) return;
    this.applyFocusedField();
    if (this.produitsVente().length === 0) {
      this.toasts.error('Le panier est vide', 'Erreur');
      return;
    }
    if (this.refused(saleProblem(this.totals()))) return;
    this.submit(proformaRecord(this.totals(), this.date(), this.customerFields()), {
      next: (answer) => {
        this.cartOpen.set(false);
        if (answer.is_offline) {
          // The local id cannot be opened by the credit detail view: stay here.
          this.recordedOffline(answer);
          return;
        }
        this.toasts.success('Bordereau / Pro-forma généré');
        this.reset();
        void this.router.navigate(['/credits/detail', answer.venteID]);
      },
      error: () => this.toasts.error('Erreur génération pro-forma', 'Erreur'),
    });
  }

  /**
   * Fields that apply on "change" (a line's quantity, the global amount) have
   * not told the screen yet while the cashier is still in them: F4 would
   * record the value from before the typing. The field is applied first.
   */
  private applyFocusedField(): void {
    const active = document.activeElement;
    if (!(active instanceof HTMLInputElement) || !this.host.nativeElement.contains(active)) return;
    active.dispatchEvent(new Event('change', { bubbles: true }));
  }

  /** Amounts the service would refuse are told here, in its words, and nothing is sent. */
  private refused(problem: string | null): boolean {
    if (problem === null) return false;
    this.toasts.error(problem, 'Erreur');
    return true;
  }

  private submit(
    record: SaleRecord | ProformaRecord,
    handlers: { next: (a: SaleAnswer) => void; error: () => void },
  ): void {
    this.submitting.set(true);
    this.busy.show('Traitement du flux transactionnel...');
    this.sales
      .recordSale(record)
      .pipe(
        finalize(() => {
          this.busy.hide();
          this.submitting.set(false);
        }),
      )
      .subscribe(handlers);
  }

  private recordedOffline(answer: SaleAnswer): void {
    this.toasts.success(answer.message || OFFLINE_SALE_TEXT, 'Mode Hors-Ligne');
    this.reset();
    this.loadProducts();
  }

  private customerFields(): CustomerFields {
    return this.customer.getRawValue();
  }

  /** After a sale: the pricing mode, the payment method and the date stay. */
  private reset(): void {
    this.produitsVente.set([]);
    this.discount.set(NO_DISCOUNT);
    this.payment.update((p) => ({ ...p, montantRecu: 0 }));
    this.montantAvance.set(0);
    this.customer.reset();
  }

  protected closeDialog(): void {
    this.dialog.set(null);
  }

  /** The invoice of the sale the dialog tells about. */
  protected openInvoice(): void {
    const shown = this.dialog();
    if (shown?.kind !== 'facture') return;
    this.dialog.set(null);
    void this.router.navigate(['/clients/facture', shown.factID]);
  }

  // Keyboard and scanner

  private handleKey(event: KeyboardEvent): void {
    const inZone = (action: () => void) => {
      event.preventDefault();
      this.zone.run(action);
    };
    switch (event.key) {
      case 'F1':
        return inZone(() => this.helpOpen.update((open) => !open));
      case 'F2':
        return inZone(() => this.focusSearch());
      case 'F3':
        return inZone(() => this.toggleCart());
      case 'F4':
        return inZone(() => (this.cartOpen() ? this.recordSale() : this.cartOpen.set(true)));
      case 'F8':
        return inZone(() => this.viderPanier());
      case 'Escape':
        this.zone.run(() => {
          if (this.helpOpen()) this.helpOpen.set(false);
          else if (this.cartOpen()) this.cartOpen.set(false);
          else if (this.dialog()) this.dialog.set(null);
        });
        return;
    }
    const active = document.activeElement;
    const step = handleBarcodeScan(this.scan, {
      key: event.key,
      // When the key arrived, not when it was handled: a busy main thread
      // must not stretch a scanner's gaps past the limits.
      time: event.timeStamp,
      inTextField: !!active && TEXT_FIELDS.has(active.tagName),
    });
    this.scan = step.state;
    if (step.state.barcodeBuffer !== '') this.tones.wake();
    if (step.preventDefault) event.preventDefault();
    const code = step.code;
    if (code !== null) this.zone.run(() => this.scanned(code));
  }

  private focusSearch(): void {
    const input = document.getElementById('posSearchInput') as HTMLInputElement | null;
    input?.focus();
    input?.select();
  }

  private scanned(code: string): void {
    const found = processScannedBarcode(this.produits(), code);
    if (found) {
      this.addToCart(found);
      this.afterPaint(() => {
        this.tones.success();
        this.toasts.success(`Scanné : ${found.nom}`, 'Code-barres', QUICK);
      });
    } else {
      this.tones.failure();
      this.toasts.warning(`Aucun article trouvé pour : "${code}"`, 'Article inconnu');
    }
  }
}
