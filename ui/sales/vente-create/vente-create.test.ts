import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Observable, Subject, of, throwError } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import type { ProductRecord } from '../../shared/product-record';
import { SalesService, type SaleAnswer } from '../sales.service';
import { ScanTones } from './scan-tones';
import { VenteCreate } from './vente-create';

const savon: ProductRecord = {
  id: 3,
  nom: 'Savon Karité',
  reference: 'SAV-01',
  prix_detail: 500,
  stock: { quantite: 4, prix_vente: 500 },
};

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
        {
          provide: NatureLoader,
          useValue: { getProductImage: () => 'x.png', getDefaultProductImage: () => 'x.png' },
        },
        { provide: ScanTones, useValue: tones },
      ],
    });
    const fixture = TestBed.createComponent(VenteCreate);
    fixture.autoDetectChanges();
    settle = () => fixture.whenStable();
    await settle();
    root = fixture.nativeElement as HTMLElement;
  }

  const key = (k: string) =>
    window.dispatchEvent(new KeyboardEvent('keydown', { key: k, cancelable: true }));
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
    answer = () =>
      of({ is_offline: true, message: 'En file', venteID: 'local_off_1', factID: null });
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
    expect(toasts.warning).toHaveBeenCalledWith(
      'Aucun article trouvé pour : "ZZ9"',
      'Article inconnu',
    );
  });

  /** Types into a field the way a cashier does: the field keeps the focus and no "change" has fired yet. */
  function typeWithoutLeaving(field: HTMLInputElement, value: string): void {
    field.focus();
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }

  const sent = () =>
    (
      recordSale.mock.calls[0] as unknown as [
        Record<string, unknown> & { produits: { quantite: number }[] },
      ]
    )[0];

  describe('applies the field being typed in before recording', () => {
    beforeEach(() => (answer = () => of({ venteID: 9, factID: 12 })));

    it.each([
      ['F4', () => key('F4')],
      [
        'the validate button',
        () => (root.querySelector('[data-test="validate"]') as HTMLButtonElement).click(),
      ],
    ])('a quantity of 3 typed in the line, then %s, records 3', async (_n, validate) => {
      await cartWithSavon();
      typeWithoutLeaving(
        root.querySelector('input[aria-label="Quantité"]') as HTMLInputElement,
        '3',
      );
      validate();
      await settle();
      expect(recordSale).toHaveBeenCalledTimes(1);
      expect(sent().produits[0].quantite).toBe(3);
      expect(sent()['montant_total']).toBe(1500);
    });

    it('a global discount typed in its field, then F4, records the discount', async () => {
      await cartWithSavon();
      typeWithoutLeaving(root.querySelector('#pos-remise') as HTMLInputElement, '120');
      key('F4');
      await settle();
      expect(sent()).toMatchObject({ remise: 120, montant_total: 380 });
    });

    it('a quantity typed for the proforma is applied too', async () => {
      await cartWithSavon();
      vi.spyOn(TestBed.inject(Router), 'navigate').mockResolvedValue(true);
      typeWithoutLeaving(
        root.querySelector('input[aria-label="Quantité"]') as HTMLInputElement,
        '2',
      );
      (root.querySelector('[data-test="proforma"]') as HTMLButtonElement).click();
      await settle();
      expect(sent().produits[0].quantite).toBe(2);
      expect(sent()['is_proforma']).toBe(true);
    });
  });

  describe('refuses on the screen what the service would refuse', () => {
    beforeEach(() => (answer = () => of({ venteID: 9, factID: 12 })));

    async function credit(): Promise<void> {
      (root.querySelector('[data-method="credit"]') as HTMLButtonElement).click();
      await settle();
    }

    it.each([
      [
        'a unit discount above the price',
        async () =>
          typeWithoutLeaving(
            root.querySelector('[data-test="line-remise"]') as HTMLInputElement,
            '501',
          ),
        'La remise sur « Savon Karité » dépasse son prix.',
      ],
      [
        'a global discount above the gross',
        async () =>
          typeWithoutLeaving(root.querySelector('#pos-remise') as HTMLInputElement, '501'),
        "La remise totale n'est pas valide.",
      ],
      [
        'an advance above the net on credit',
        async () => {
          await credit();
          typeWithoutLeaving(root.querySelector('#pos-avance') as HTMLInputElement, '600');
        },
        "L'avance ne peut pas dépasser le montant total",
      ],
    ])('%s', async (_n, enter, message) => {
      await cartWithSavon();
      await enter();
      key('F4');
      await settle();
      expect(toasts.error).toHaveBeenCalledWith(message, 'Erreur');
      expect(recordSale).not.toHaveBeenCalled();
      expect(text('[data-test="cart-count"]')).toBe('1');
    });

    it('lets an advance equal to the net through', async () => {
      await cartWithSavon();
      vi.spyOn(TestBed.inject(Router), 'navigate').mockResolvedValue(true);
      await credit();
      typeWithoutLeaving(root.querySelector('#pos-avance') as HTMLInputElement, '500');
      key('F4');
      await settle();
      expect(recordSale).toHaveBeenCalledTimes(1);
      expect(sent()).toMatchObject({ montant_avance: 500, type_paiement: 'credit' });
    });
  });
});
