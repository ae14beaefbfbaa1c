import { TestBed } from '@angular/core/testing';
import { ActivatedRoute, Router, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Observable, of, throwError } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { AuthService } from '../../core/session/auth.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import type { ProductRecord } from '../../shared/product-record';
import { ProductService } from '../catalogue/product.service';
import { ProdCreate } from './prod-create';

const loaded: ProductRecord = {
  id: 5,
  nom: 'Tuyau PVC 32',
  categorie: { id: 1, nom: 'Général' },
  stock: { quantite: 10, prix_vente: 1500, prix_achat: 1000 },
};

describe('ProdCreate in edition, what the update sends', () => {
  let answer: () => Observable<unknown>;
  const updateProd = vi.fn<(id: number | string, form: FormData) => Observable<unknown>>(() =>
    answer(),
  );
  const toasts = { error: vi.fn(), success: vi.fn(), warning: vi.fn() };

  async function open(): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      imports: [ProdCreate],
      providers: [
        provideRouter([]),
        {
          provide: ActivatedRoute,
          useValue: { snapshot: { url: [{ path: 'new' }, { path: '5' }] } },
        },
        {
          provide: ProductService,
          useValue: {
            editProd: () => of(loaded),
            categoriesOr: () => of([{ id: 1, nom: 'Général' }]),
            updateProd,
          },
        },
        {
          provide: AuthService,
          useValue: { canChangePrices: () => true, canViewMargins: () => true },
        },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
        {
          provide: NatureLoader,
          useValue: { getProductImage: () => '', getUnitLabel: () => 'Unités' },
        },
      ],
    });
    const fixture = TestBed.createComponent(ProdCreate);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  function typeQuantity(root: HTMLElement, value: string): void {
    const input = root.querySelector('#prod-quantite') as HTMLInputElement;
    input.value = value;
    input.dispatchEvent(new Event('input'));
  }

  function submit(root: HTMLElement): FormData {
    (root.querySelector('form') as HTMLFormElement).dispatchEvent(new Event('submit'));
    expect(updateProd).toHaveBeenCalledTimes(1);
    return updateProd.mock.calls[0][1];
  }

  beforeEach(() => {
    vi.clearAllMocks();
    answer = () => of({ message: 'ok' });
  });

  it.each([
    // Untouched: the loaded stock goes back beside itself, so the service changes nothing.
    ['an untouched quantity', null, '10'],
    // Typed: the service applies 12 − 10 to whatever the stock is now.
    ['a typed quantity', '12', '12'],
  ])('sends %s with the quantity it loaded', async (_case, typed, quantite) => {
    const root = await open();
    if (typed !== null) typeQuantity(root, typed);
    const sent = submit(root);
    expect([sent.get('quantite'), sent.get('quantite_initiale')]).toEqual([quantite, '10']);
  });

  it('stays open with what was typed when the service refuses the update', async () => {
    answer = () =>
      throwError(() => ({ status: 409, error: { message: 'Le stock a changé entre-temps.' } }));
    const root = await open();
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigateByUrl');
    typeQuantity(root, '12');
    submit(root);
    expect(navigate).not.toHaveBeenCalled();
    expect(toasts.success).not.toHaveBeenCalled();
    expect((root.querySelector('#prod-quantite') as HTMLInputElement).value).toBe('12');
  });
});
