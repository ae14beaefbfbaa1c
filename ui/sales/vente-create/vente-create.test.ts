import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Observable, Subject, of, throwError } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import type { ProductRecord } from '../../stock/catalogue/product-record';
import { SalesService, type SaleAnswer } from '../sales.service';
import { ScanTones } from './scan-tones';
import { VenteCreate } from './vente-create';

const savon: ProductRecord = { id: 3, nom: 'Savon Karité', reference: 'SAV-01', prix_detail: 500, stock: { quantite: 4, prix_vente: 500 } };

describe('VenteCreate', () => {
  let answer: () => Observable<SaleAnswer>;
  const getProduits = vi.fn(() => of([savon]));
  const recordSale = vi.fn(() => answer());
  const toasts = { success: vi.fn(), error: vi.fn(), warning: vi.fn(), info: vi.fn() };
  const tones = { prepare: vi.fn(), wake: vi.fn(), success: vi.fn(), failure: vi.fn() };
  let root: HTMLElement;
  let settle: () => Promise<unknown>;

  async function open(): Promise<void> {
    TestBed.configureTestingModule({
      imports: [VenteCreate],
      providers: [
        provideRouter([]),
        { provide: SalesService, useValue: { getProduits, recordSale } },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
        { provide: NatureLoader, useValue: { getProductImage: () => 'x.png', getDefaultProductImage: () => 'x.png' } },
        { provide: ScanTones, useValue: tones },
      ],
    });
    const fixture = TestBed.createComponent(VenteCreate);
    fixture.autoDetectChanges();
    settle = () => fixture.whenStable();
    await settle();
    root = fixture.nativeElement as HTMLElement;
  }

  const key = (k: string) => window.dispatchEvent(new KeyboardEvent('keydown', { key: k, cancelable: true }));
  const text = (selector: string) => root.querySelector(selector)?.textContent?.trim() ?? null;

  /** One Savon in the cart, the cart panel open. */
  async function cartWithSavon(): Promise<void> {
    await open();
    (root.querySelector('[data-test="pos-row"]') as HTMLElement).click();
    key('F4');
    await settle();
    expect(text('[data-test="cart-count"]')).toBe('1');
  }

  beforeEach(() => vi.clearAllMocks());

  it('sends one sale for two F4 presses while the first is in flight', async () => {
    const pending = new Subject<SaleAnswer>();
    answer = () => pending;
    await cartWithSavon();
    key('F4');
    key('F4');
    await settle();
    expect(recordSale).toHaveBeenCalledTimes(1);
    expect((root.querySelector('[data-test="validate"]') as HTMLButtonElement).disabled).toBe(true);
    pending.next({ venteID: 9, factID: 12 });
    pending.complete();
    await settle();
    expect(text('#sale-done-title')).toBe('Vente Réussie');
    expect(text('[data-test="cart-count"]')).toBe('0');
  });

  it('keeps the cart after a refused sale', async () => {
    answer = () => throwError(() => new Error('422'));
    await cartWithSavon();
    key('F4');
    await settle();
    expect(toasts.error).toHaveBeenCalledWith('Erreur lors de la validation', 'Erreur');
    expect(text('[data-test="cart-count"]')).toBe('1');
    expect(root.querySelector('#sale-done-title')).toBeNull();
  });

  it('takes a queued sale as recorded: toast, fresh product list, empty cart, no invoice', async () => {
    answer = () => of({ is_offline: true, message: 'En file', venteID: 'local_off_1', factID: null });
    await cartWithSavon();
    key('F4');
    await settle();
    expect(toasts.success).toHaveBeenCalledWith('En file', 'Mode Hors-Ligne');
    expect(getProduits).toHaveBeenCalledTimes(2);
    expect(text('[data-test="cart-count"]')).toBe('0');
    expect(root.querySelector('#sale-done-title')).toBeNull();
  });

  it('opens the credit file after a credit sale', async () => {
    answer = () => of({ venteID: 77, factID: 5 });
    await cartWithSavon();
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigate').mockResolvedValue(true);
    (root.querySelector('[data-method="credit"]') as HTMLButtonElement).click();
    await settle();
    key('F4');
    await settle();
    expect(recordSale.mock.calls[0]).toBeDefined();
    expect(navigate).toHaveBeenCalledWith(['/credits/detail', 77]);
  });

  it('beeps low and names an unknown scanned code in quotes', async () => {
    await open();
    for (const k of [...'ZZ9', 'Enter']) key(k);
    expect(tones.failure).toHaveBeenCalled();
    expect(toasts.warning).toHaveBeenCalledWith('Aucun article trouvé pour : "ZZ9"', 'Article inconnu');
  });
});
