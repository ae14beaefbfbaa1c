import { TestBed } from '@angular/core/testing';
import { ActivatedRoute, Router, convertToParamMap, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Subject, of, throwError, type Observable } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import type { Expense, ExpenseRecord } from '../expense';
import { ExpensesService } from '../expenses.service';
import { ExpenseForm } from './expense-form';

describe('ExpenseForm', () => {
  let created: ExpenseRecord[];
  let updated: [string | number, ExpenseRecord][];
  let createAnswer: () => Observable<unknown>;
  let stored: () => Observable<Expense>;
  const toasts = { success: vi.fn(), error: vi.fn() };

  async function screen(id?: string) {
    TestBed.configureTestingModule({
      imports: [ExpenseForm],
      providers: [
        provideRouter([]),
        {
          provide: ActivatedRoute,
          useValue: { snapshot: { paramMap: convertToParamMap(id ? { id } : {}) } },
        },
        {
          provide: ExpensesService,
          useValue: {
            create: (r: ExpenseRecord) => {
              created.push(r);
              return createAnswer();
            },
            update: (i: string, r: ExpenseRecord) => {
              updated.push([i, r]);
              return of({});
            },
            get: () => stored(),
          },
        },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigate').mockResolvedValue(true);
    const fixture = TestBed.createComponent(ExpenseForm);
    fixture.componentRef.setInput('now', () => new Date('2026-12-15T10:00:00Z'));
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const field = <T extends HTMLInputElement | HTMLSelectElement>(sel: string) =>
      root.querySelector<T>(sel)!;
    const set = async (sel: string, value: string) => {
      const f = field(sel);
      f.value = value;
      f.dispatchEvent(new Event(f instanceof HTMLSelectElement ? 'change' : 'input'));
      await fixture.whenStable();
    };
    const save = () => root.querySelector<HTMLButtonElement>('[data-test="expense-save"]')!;
    return { root, field, set, save, navigate, settle: () => fixture.whenStable() };
  }

  beforeEach(() => {
    vi.clearAllMocks();
    localStorage.setItem('boutique_id', '3');
    created = [];
    updated = [];
    createAnswer = () => of({ message: 'ok' });
    stored = () =>
      of({
        id: 9,
        type: 'transport',
        amount: 2500,
        mode_paiement: 'cheque',
        date: '2026-12-01',
        boutique_id: 3,
      });
  });

  afterEach(() => localStorage.clear());

  it('saves an expense of 0 FCFA once the type is chosen, with one key per expense', async () => {
    const s = await screen();
    expect(s.field<HTMLInputElement>('#expense-date').value).toBe('2026-12-15');
    expect(s.field<HTMLInputElement>('#expense-amount').value).toBe('0');
    expect(s.field<HTMLSelectElement>('#expense-mode').value).toBe('especes');
    expect(s.save().disabled).toBe(true);
    await s.set('#expense-type', 'électricité');
    expect(s.save().disabled).toBe(false);
    expect(s.root.querySelector('[data-test="expense-summary"]')!.textContent).toContain(
      'Électricité',
    );
    createAnswer = () => throwError(() => ({ status: 0 }));
    s.save().click();
    await s.settle();
    expect(toasts.error).toHaveBeenCalledWith('Erreur lors de la création', 'Erreur');
    expect(s.field<HTMLSelectElement>('#expense-type').value).toBe('électricité');
    createAnswer = () => of({});
    s.save().click();
    await s.settle();
    expect(created).toHaveLength(2);
    expect(created[1]).toMatchObject({
      type: 'électricité',
      montant: 0,
      boutique_id: 3,
      date: '2026-12-15',
    });
    expect(created[1].idempotency_key).toBe(created[0].idempotency_key);
    expect(toasts.success).toHaveBeenCalledWith('Dépense créée avec succès', 'Succès');
    expect(s.navigate).toHaveBeenCalledWith(['/expenses/list']);
  });

  it('disables the button while the creation runs', async () => {
    const pending = new Subject<unknown>();
    createAnswer = () => pending;
    const s = await screen();
    await s.set('#expense-type', 'loyer');
    s.save().click();
    await s.settle();
    expect(s.save().disabled).toBe(true);
    s.save().click();
    expect(created).toHaveLength(1);
  });

  it('stays invalid without a current shop, or with a negative or emptied amount', async () => {
    localStorage.removeItem('boutique_id');
    let s = await screen();
    await s.set('#expense-type', 'loyer');
    expect(s.save().disabled).toBe(true);
    expect(s.root.querySelector('[data-test="expense-no-shop"]')).not.toBeNull();
    TestBed.resetTestingModule();
    localStorage.setItem('boutique_id', '3');
    s = await screen();
    await s.set('#expense-type', 'loyer');
    await s.set('#expense-amount', '-5');
    expect(s.save().disabled).toBe(true);
    await s.set('#expense-amount', '');
    expect(s.save().disabled).toBe(true);
    await s.set('#expense-amount', '12500');
    expect(s.save().disabled).toBe(false);
    expect(s.root.querySelector('[data-test="expense-summary-amount"]')!.textContent).toBe(
      '12 500 FCFA',
    );
  });

  it('edits a stored expense read from `amount`, showing a cheque as "Chèque Bancaire"', async () => {
    const s = await screen('9');
    expect(s.root.querySelector('h1')!.textContent).toBe('Modifier la Dépense');
    expect(s.field<HTMLInputElement>('#expense-amount').value).toBe('2500');
    const mode = s.field<HTMLSelectElement>('#expense-mode');
    expect(mode.options[mode.selectedIndex].textContent).toBe('Chèque Bancaire');
    expect(s.save().textContent!.trim()).toBe('Enregistrer modifs');
    s.save().click();
    await s.settle();
    expect(updated).toEqual([
      [
        '9',
        {
          type: 'transport',
          montant: 2500,
          mode_paiement: 'cheque',
          beneficiaire: '',
          reference_piece: '',
          description: '',
          date: '2026-12-01',
          boutique_id: 3,
        },
      ],
    ]);
    expect(toasts.success).toHaveBeenCalledWith('Dépense mise à jour', 'Succès');
  });

  it('goes back to the expenses when the expense cannot be read', async () => {
    stored = () => throwError(() => ({ status: 404 }));
    const s = await screen('9');
    expect(toasts.error).toHaveBeenCalledWith('Erreur lors du chargement de la dépense', 'Erreur');
    expect(s.navigate).toHaveBeenCalledWith(['/expenses']);
  });
});
