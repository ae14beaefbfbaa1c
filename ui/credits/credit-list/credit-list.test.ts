import { TestBed } from '@angular/core/testing';
import { ActivatedRoute, Router, convertToParamMap, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { of, throwError, type Observable } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import type { CreditRow } from '../credit-file';
import { CreditsService } from '../credits.service';
import { CreditList } from './credit-list';

const rows: CreditRow[] = Array.from({ length: 12 }, (_, i) => ({
  id: i + 1,
  date_vente: '2026-12-01T10:00:00',
  client:
    i === 0
      ? { nom: 'Awa Traoré', telephone: '70112233' }
      : { nom: `Client ${i + 1}`, telephone: '' },
  montant_total: 10000,
  montant_avance: 2000,
  montant_restant: 8000,
}));

describe('CreditList', () => {
  let answer: Observable<CreditRow[]>;
  const toasts = { error: vi.fn() };
  const busy = { show: vi.fn(), hide: vi.fn() };

  async function open(query: Record<string, string> = {}) {
    TestBed.configureTestingModule({
      imports: [CreditList],
      providers: [
        provideRouter([]),
        {
          provide: ActivatedRoute,
          useValue: { snapshot: { queryParamMap: convertToParamMap(query) } },
        },
        { provide: CreditsService, useValue: { getCredits: () => answer } },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: busy },
      ],
    });
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigate').mockResolvedValue(true);
    const fixture = TestBed.createComponent(CreditList);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return {
      root: fixture.nativeElement as HTMLElement,
      navigate,
      settle: () => fixture.whenStable(),
    };
  }

  beforeEach(() => {
    vi.clearAllMocks();
    answer = of(rows);
  });

  it('pages ten rows, counts the matching files and opens one', async () => {
    const { root, navigate } = await open();
    expect(busy.show).toHaveBeenCalledWith('Chargement des crédits...');
    expect(root.querySelectorAll('[data-test="credit-row"]').length).toBe(10);
    expect(root.querySelector('[data-test="credit-count"]')!.textContent).toContain('12 dossiers');
    root.querySelector<HTMLButtonElement>('[title="Consulter les détails du crédit"]')!.click();
    expect(navigate).toHaveBeenCalledWith(['/credits/detail', 1]);
  });

  it('starts searched on the name the debtor list passes', async () => {
    const { root } = await open({ search: 'awa' });
    expect(root.querySelector<HTMLInputElement>('input[type="search"]')!.value).toBe('awa');
    expect(root.querySelectorAll('[data-test="credit-row"]').length).toBe(1);
    expect(root.querySelector('[data-test="credit-row"]')!.textContent).toContain('70112233');
  });

  it('shows the empty text when nothing matches, and the toast when the list fails', async () => {
    let view = await open({ search: 'personne' });
    expect(view.root.querySelector('[data-test="credit-empty"]')!.textContent).toContain(
      'Aucune vente à crédit trouvée',
    );
    TestBed.resetTestingModule();
    answer = throwError(() => ({ status: 500 }));
    view = await open();
    expect(toasts.error).toHaveBeenCalledWith('Erreur de chargement des crédits', 'Erreur');
    expect(busy.hide).toHaveBeenCalled();
  });
});
