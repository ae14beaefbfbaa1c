import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { BehaviorSubject, Subject, of, throwError } from 'rxjs';

import { DataService, type CurrentBoutique } from '../../core/data/data.service';
import { BusyService } from '../../core/feedback/busy.service';
import { NatureLoader } from '../../core/shop/nature-loader.service';
import { aggregateOf, type RecentLine, type TopSeller } from '../dashboard-model';
import { DashboardService } from '../dashboard.service';
import { DashboardComponent } from './dashboard';

const sellers: TopSeller[] = Array.from({ length: 7 }, (_, i) => ({
  produit: { id: i + 1, nom: `Produit ${i + 1}` },
  total_quantite: 10 * (7 - i),
  prix_unitaire: 1000,
}));
const lines: RecentLine[] = Array.from({ length: 12 }, (_, i) => ({
  id: i + 1,
  produit: { nom: `Article ${i + 1}`, categorie: i === 0 ? null : { nom: 'Boissons' } },
  quantite: 2,
  prix_unitaire: 1500,
}));

describe('DashboardComponent', () => {
  let boutique: BehaviorSubject<CurrentBoutique>;
  let recent: Subject<RecentLine[]>;
  let service: Record<string, ReturnType<typeof vi.fn>>;

  async function open(role: string) {
    localStorage.setItem('user_role', role);
    TestBed.configureTestingModule({
      imports: [DashboardComponent],
      providers: [
        provideRouter([]),
        { provide: DashboardService, useValue: service },
        { provide: DataService, useValue: { boutique$: boutique } },
        { provide: NatureLoader, useValue: { getProductImage: () => 'placeholder.svg' } },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigateByUrl').mockResolvedValue(true);
    const fixture = TestBed.createComponent(DashboardComponent);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const settle = () => fixture.whenStable();
    const text = (test: string) =>
      root.querySelector(`[data-test="${test}"]`)?.textContent?.trim() ?? null;
    const button = (label: string) =>
      [...root.querySelectorAll('button')].find((b) => b.textContent?.trim() === label)!;
    return { fixture, root, navigate, settle, text, button };
  }

  beforeEach(() => {
    localStorage.clear();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    boutique = new BehaviorSubject<CurrentBoutique>({ id: '4', nom: 'Boutique Plateau' });
    recent = new Subject<RecentLine[]>();
    service = {
      period: vi.fn((period: string) =>
        of(
          aggregateOf(
            period === 'day' ? [{ nombre: 3, total: 25000 }] : [{ nombre: 40, total: 1000000 }],
          ),
        ),
      ),
      topSellers: vi.fn(() => of(sellers)),
      recentSales: vi.fn(() => recent),
      customerCount: vi.fn(() => of(14)),
      summary: vi.fn(() =>
        of({ produit_count: 120, categorie_count: 6, total_stock: 4500000, annee_active: 2025 }),
      ),
    };
  });
  afterEach(() => vi.restoreAllMocks());

  it('shows its figures once the recent sales answer', async () => {
    const { root, settle, text } = await open('gestionnaire');
    expect(text('turnover')).toBeNull();
    recent.next(lines);
    recent.complete();
    await settle();
    expect(text('greeting')).toMatch(/^(Bonjour|Bon après-midi|Bonsoir), Gestionnaire$/);
    expect(text('turnover')).toBe('25 000 FCFA');
    expect(text('sales-count')).toBe('3 transactions');
    expect(root.textContent).toContain('Panier: 8 333 F');
    expect(text('customer-count')).toBe('14 comptes');
    expect(text('stock-value')).toBe('4 500 000 F');
    expect(root.querySelectorAll('[data-test="top-seller"]').length).toBe(5);
    const rows = root.querySelectorAll('[data-test="recent-line"]');
    expect(rows.length).toBe(8);
    expect(rows[0].textContent).toContain('Général');
    expect(rows[0].textContent).toContain('3 000 F');
    expect(rows[0].textContent).toContain('Payé');
  });

  it('reloads the period on show, in the fiscal year, and shows all of fewer than 10 top sellers', async () => {
    const { root, settle, button } = await open('admin');
    recent.next([]);
    recent.complete();
    await settle();
    expect(root.textContent).toContain('Aucune vente enregistrée sur cette boutique.');
    button('Ce Mois').click();
    await settle();
    expect(service['period'].mock.calls.at(-1)!.slice(0, 1)).toEqual(['month']);
    expect(service['period'].mock.calls.at(-1)![2]).toBe(2025);
    expect(root.textContent).toContain('1 000 000 FCFA');
    service['period'].mockClear();
    service['recentSales'].mockReturnValue(of([]));
    button('Actualiser').click();
    await settle();
    expect(service['period'].mock.calls.map((c) => c[0])).toEqual(['month']);
    button('10').click();
    await settle();
    expect(service['topSellers']).toHaveBeenLastCalledWith(10);
    expect(root.querySelectorAll('[data-test="top-seller"]').length).toBe(7);
  });

  it('counts a failed period read as no sale on the fixed axis', async () => {
    service['period'].mockReturnValue(throwError(() => new Error('hors ligne')));
    const { settle, text } = await open('comptable');
    recent.error(new Error('hors ligne'));
    await settle();
    expect(text('turnover')).toBe('0 FCFA');
  });

  it('stays empty for a seller, without asking for figures the service refuses them', async () => {
    const { root } = await open('vendeur');
    expect(root.querySelector('[data-test="turnover"]')).toBeNull();
    expect(root.querySelector('[data-screen="app-dashboard"]')).not.toBeNull();
    expect(service['period']).not.toHaveBeenCalled();
    expect(service['recentSales']).not.toHaveBeenCalled();
  });

  it('sends a session without a shop to the shop selection', async () => {
    boutique.next({ id: null, nom: null });
    const { root, navigate } = await open('admin');
    expect(root.textContent).toContain("Redirection vers la sélection d'établissement...");
    expect(navigate).toHaveBeenCalledWith('/admin/select-boutique');
  });
});
