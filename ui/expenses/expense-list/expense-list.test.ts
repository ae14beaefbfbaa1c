import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { of, throwError, type Observable } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import type { Expense, ExpensePage } from '../expense';
import { ExpensesService } from '../expenses.service';
import { ExpenseList } from './expense-list';

const expense = (id: number, extra: Partial<Expense> = {}): Expense => ({
  id,
  type: 'loyer',
  montant: 75000,
  mode_paiement: 'especes',
  beneficiaire: '',
  reference_piece: '',
  description: '',
  date: '2026-12-05',
  ...extra,
});

describe('ExpenseList', () => {
  let pages: number[];
  let lastPage: number;
  let deleteAnswer: () => Observable<unknown>;
  const deleted: number[] = [];
  const toasts = { success: vi.fn(), error: vi.fn() };
  const busy = { show: vi.fn(), hide: vi.fn() };

  async function screen() {
    TestBed.configureTestingModule({
      imports: [ExpenseList],
      providers: [
        provideRouter([]),
        {
          provide: ExpensesService,
          useValue: {
            list: (n: number): Observable<ExpensePage> => {
              pages.push(n);
              return of({
                data: [
                  expense(1, {
                    mode_paiement: 'cheque',
                    description: 'Loyer de décembre',
                    beneficiaire: 'Propriétaire',
                    reference_piece: 'REC-44',
                  }),
                  expense(2, {
                    type: 'achat marchandise',
                    mode_paiement: null,
                    montant: undefined,
                    amount: 2500,
                  }),
                  expense(3, { mode_paiement: 'bitcoin' }),
                ],
                current_page: n,
                last_page: lastPage,
                total: 3,
              });
            },
            delete: (id: number) => {
              deleted.push(id);
              return deleteAnswer();
            },
          },
        },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: busy },
      ],
    });
    const fixture = TestBed.createComponent(ExpenseList);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const rows = () => [...root.querySelectorAll<HTMLElement>('[data-test="expense-row"]')];
    const pageButtons = () => [
      ...root.querySelectorAll<HTMLButtonElement>('[data-test="expense-page"]'),
    ];
    return { root, rows, pageButtons, settle: () => fixture.whenStable() };
  }

  beforeEach(() => {
    vi.clearAllMocks();
    pages = [];
    deleted.length = 0;
    lastPage = 1;
    deleteAnswer = () => of({});
  });

  it('shows each expense with its kind, payee, method badge and amount, without a pager on one page', async () => {
    const s = await screen();
    expect(busy.show).toHaveBeenCalledWith('Chargement des dépenses...');
    const [first, second, third] = s.rows();
    expect(first.textContent).toContain('05/12/2026');
    expect(first.textContent).toContain('Loyer de décembre');
    expect(first.textContent).toContain('REC-44');
    expect(first.querySelector('[data-test="expense-method"]')!.textContent).toBe('Cheque');
    expect(first.textContent).toContain('-75 000 FCFA');
    expect(second.textContent).toContain('Achat Marchandise');
    expect(second.textContent).toContain('Sans motif détaillé');
    expect(second.textContent).toContain('Non spécifié');
    expect(second.querySelector('[data-test="expense-method"]')!.textContent).toBe(' Espèces ');
    expect(second.textContent).toContain('-2 500 FCFA');
    expect(third.querySelector('[data-test="expense-method"]')).toBeNull();
    expect(s.root.querySelector('.pager')).toBeNull();
  });

  it('offers one button per page, and deleting from page 3 reloads page 1', async () => {
    lastPage = 12;
    const s = await screen();
    expect(s.pageButtons().map((b) => b.textContent!.trim())).toEqual(
      Array.from({ length: 12 }, (_, i) => String(i + 1)),
    );
    s.pageButtons()[2].click();
    await s.settle();
    expect(pages).toEqual([1, 3]);
    s.rows()[0].querySelector<HTMLButtonElement>('[data-test="expense-delete"]')!.click();
    await s.settle();
    expect(s.root.querySelector('[data-test="delete-question"]')!.textContent).toBe(
      ' Êtes-vous sûr de vouloir supprimer la dépense de 75 000 FCFA (loyer) ? Cette action est irréversible. ',
    );
    s.root.querySelector<HTMLButtonElement>('[data-test="delete-confirm"]')!.click();
    await s.settle();
    expect(deleted).toEqual([1]);
    expect(toasts.success).toHaveBeenCalledWith('Dépense supprimée avec succès', 'Succès');
    expect(pages).toEqual([1, 3, 1]);
    expect(s.root.querySelector('[data-test="delete-question"]')).toBeNull();
  });

  it('reports a refused deletion and keeps the page', async () => {
    deleteAnswer = () => throwError(() => ({ status: 422 }));
    const s = await screen();
    s.rows()[0].querySelector<HTMLButtonElement>('[data-test="expense-delete"]')!.click();
    await s.settle();
    s.root.querySelector<HTMLButtonElement>('[data-test="delete-confirm"]')!.click();
    await s.settle();
    expect(toasts.error).toHaveBeenCalledWith('Erreur lors de la suppression', 'Erreur');
    expect(pages).toEqual([1]);
    expect(busy.hide).toHaveBeenCalled();
  });
});
