import { type ComponentFixture, TestBed } from '@angular/core/testing';
import { ActivatedRoute, Router, convertToParamMap, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Observable, of, throwError } from 'rxjs';

import { BusyService } from '../../../core/feedback/busy.service';
import { ShopAdminService } from '../shop-admin.service';
import type { ShopStats } from '../shop-record';
import { BoutiqueDashboard } from './boutique-dashboard';

const figures: ShopStats = {
  boutique: { id: 7, nom: 'Annexe Kati', adresse: '' },
  stats: {
    sales_count: 12,
    total_revenue: 1534500,
    users_count: 3,
    top_products: [{ produit: { nom: 'ciment 50 kg' }, total_qty: 40, total_amount: 210000 }],
  },
};

describe('BoutiqueDashboard', () => {
  const toasts = { error: vi.fn(), success: vi.fn() };
  let answer: () => Observable<ShopStats | null>;
  const getShopStats = vi.fn<(id: number | string) => Observable<ShopStats | null>>(() => answer());
  let fixture: ComponentFixture<BoutiqueDashboard>;

  async function open(): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      imports: [BoutiqueDashboard],
      providers: [
        provideRouter([]),
        {
          provide: ActivatedRoute,
          useValue: { snapshot: { paramMap: convertToParamMap({ id: '7' }) } },
        },
        { provide: ShopAdminService, useValue: { getShopStats } },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    fixture = TestBed.createComponent(BoutiqueDashboard);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return fixture.nativeElement as HTMLElement;
  }

  beforeEach(() => {
    vi.clearAllMocks();
    localStorage.clear();
    answer = () => of(figures);
  });

  it("shows the shop's figures and best sellers", async () => {
    const root = await open();
    expect(getShopStats).toHaveBeenCalledWith('7');
    expect(root.querySelector('[data-test="sales-count"]')?.textContent).toBe('12');
    expect(root.querySelector('[data-test="revenue"]')?.textContent).toBe('1 534 500 FCFA');
    expect(root.textContent).toContain('Non spécifiée');
    const row = root.querySelector('tbody tr') as HTMLElement;
    expect(row.textContent).toContain('CI');
    expect(row.textContent).toContain('210 000 FCFA');
  });

  it('takes control of the shop and opens its home', async () => {
    const root = await open();
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigateByUrl').mockResolvedValue(true);
    [...root.querySelectorAll('button')]
      .find((b) => b.textContent?.trim() === 'Prendre le contrôle')!
      .click();
    expect(localStorage.getItem('boutique_id')).toBe('7');
    expect(localStorage.getItem('boutique_nom')).toBe('Annexe Kati');
    expect(toasts.success).toHaveBeenCalledWith('Direction : Annexe Kati', 'Accès Boutique');
    expect(navigate).toHaveBeenCalledWith('/accueil');
  });

  it.each([
    ['a refusal', () => throwError(() => ({ status: 403 }))],
    ['no figures', () => of(null)],
  ])('shows only the failure after %s', async (_case, failing) => {
    answer = failing;
    const root = await open();
    expect(toasts.error).toHaveBeenCalledWith('Impossible de charger les statistiques', 'Erreur');
    expect(root.textContent?.trim()).toBe('');
  });
});
