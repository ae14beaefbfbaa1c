import { TestBed } from '@angular/core/testing';
import { ToastrService } from 'ngx-toastr';
import { Subject, of, throwError, type Observable } from 'rxjs';

import { AccountingService } from '../accounting.service';
import type { Account } from '../books';
import { PlanComptable } from './plan-comptable';

const caisse: Account = {
  id: 1,
  numero: '571',
  libelle: 'Caisse',
  classe: 5,
  type: 'actif',
  sens_normal: 'debit',
  is_system: true,
};

describe('PlanComptable', () => {
  let accounts: Observable<Account[]>;
  let created: Observable<unknown>;
  const toasts = { error: vi.fn(), warning: vi.fn(), success: vi.fn() };
  const books = {
    getAccounts: vi.fn(() => accounts),
    createAccount: vi.fn(() => created),
  };

  async function open() {
    TestBed.configureTestingModule({
      imports: [PlanComptable],
      providers: [
        { provide: AccountingService, useValue: books },
        { provide: ToastrService, useValue: toasts },
      ],
    });
    const fixture = TestBed.createComponent(PlanComptable);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const button = (text: string) =>
      [...root.querySelectorAll('button')].find((b) => b.textContent!.trim() === text)!;
    return { root, button, settle: () => fixture.whenStable() };
  }

  beforeEach(() => {
    vi.clearAllMocks();
    accounts = of([caisse, { ...caisse, id: 2, numero: '571101', is_system: false }]);
    created = of({ message: 'ok' });
  });

  it('filters by class and reloads at every keystroke with the text typed so far', async () => {
    const { root, button, settle } = await open();
    expect(books.getAccounts).toHaveBeenLastCalledWith({ classe: null, search: '' });
    expect(root.textContent).toContain('SYSCOHADA');
    expect(root.textContent).toContain('Boutique');
    expect(root.querySelector('.type-actif')!.textContent).toBe('Actif');
    button("Classe 6: Charges d'Exploitation").click();
    expect(books.getAccounts).toHaveBeenLastCalledWith({ classe: 6, search: '' });
    const search = root.querySelector<HTMLInputElement>('input[type="search"]')!;
    for (const text of ['c', 'ca', 'cai']) {
      search.value = text;
      search.dispatchEvent(new Event('input'));
    }
    await settle();
    expect(books.getAccounts.mock.calls.slice(-3)).toEqual([
      [{ classe: 6, search: 'c' }],
      [{ classe: 6, search: 'ca' }],
      [{ classe: 6, search: 'cai' }],
    ]);
  });

  it('keeps the list shown when a reload fails, and says so', async () => {
    const { root, button, settle } = await open();
    accounts = throwError(() => ({ status: 500 }));
    button('Toutes les classes').click();
    await settle();
    expect(toasts.error).toHaveBeenCalledWith('Erreur de chargement du plan comptable', 'Erreur');
    expect(root.querySelectorAll('[data-test="account-row"]').length).toBe(2);
  });

  it('ignores an answer overtaken by a newer filter', async () => {
    const late = new Subject<Account[]>();
    accounts = late;
    const { root, button, settle } = await open();
    accounts = of([]);
    button('Toutes les classes').click();
    late.next([caisse]);
    await settle();
    expect(root.querySelector('[data-test="accounts-empty"]')).not.toBeNull();
  });

  it('creates a sub-account with the defaults, and refuses an empty number or title', async () => {
    const { root, button, settle } = await open();
    button('Nouveau Sous-Compte').click();
    await settle();
    button('Créer le Sous-Compte').click();
    expect(toasts.warning).toHaveBeenCalledWith(
      'Veuillez remplir tous les champs obligatoires.',
      'Attention',
    );
    expect(books.createAccount).not.toHaveBeenCalled();
    const type = (id: string, value: string) => {
      const input = root.querySelector<HTMLInputElement>(id)!;
      input.value = value;
      input.dispatchEvent(new Event('input'));
    };
    type('#account-numero', '571101');
    type('#account-libelle', 'Caisse Caissier 2');
    const calls = books.getAccounts.mock.calls.length;
    button('Créer le Sous-Compte').click();
    await settle();
    expect(books.createAccount).toHaveBeenCalledWith({
      numero: '571101',
      libelle: 'Caisse Caissier 2',
      classe: 5,
      type: 'actif',
      sens_normal: 'debit',
    });
    expect(toasts.success).toHaveBeenCalledWith('Sous-compte créé avec succès.', 'Succès');
    expect(root.querySelector('[role="dialog"]')).toBeNull();
    expect(books.getAccounts.mock.calls.length).toBe(calls + 1);
  });

  it("keeps the dialog open with the service's refusal", async () => {
    created = throwError(() => ({ status: 422, error: { message: 'Ce numéro existe déjà.' } }));
    const { root, button, settle } = await open();
    button('Nouveau Sous-Compte').click();
    await settle();
    for (const [id, value] of [
      ['#account-numero', '571'],
      ['#account-libelle', 'Caisse'],
    ]) {
      const input = root.querySelector<HTMLInputElement>(id)!;
      input.value = value;
      input.dispatchEvent(new Event('input'));
    }
    button('Créer le Sous-Compte').click();
    await settle();
    expect(toasts.error).toHaveBeenCalledWith('Ce numéro existe déjà.', 'Erreur');
    expect(root.querySelector<HTMLInputElement>('#account-numero')!.value).toBe('571');
  });
});
