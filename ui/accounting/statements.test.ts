import type { Type } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { ToastrService } from 'ngx-toastr';
import { of, throwError, type Observable } from 'rxjs';

import { DataService } from '../core/data/data.service';
import { DocumentExport } from '../core/documents/document-export.service';
import { AccountingService } from './accounting.service';
import { BalanceGenerale } from './balance-generale/balance-generale';
import { Bilan } from './bilan/bilan';
import type { BalanceSheet, IncomeStatement, LedgerAccount, TrialBalance } from './books';
import { CompteResultat } from './compte-resultat/compte-resultat';
import { GrandLivre } from './grand-livre/grand-livre';

/** Text with its spaces folded, as a reader sees it. */
const flat = (el: Element | null) => (el?.textContent ?? '').replace(/\s+/g, ' ').trim();
/** A row's cells, joined by "|". */
const cells = (row: Element) => [...row.querySelectorAll('td')].map((td) => flat(td)).join('|');

describe('financial statements', () => {
  let answer: Observable<unknown>;
  const toasts = { error: vi.fn() };
  const documents = { download: vi.fn(() => Promise.resolve()) };
  const books = {
    getAccounts: vi.fn(() => of([])),
    getLedger: vi.fn(() => answer),
    getTrialBalance: vi.fn(() => answer),
    getIncomeStatement: vi.fn(() => answer),
    getBalanceSheet: vi.fn(() => answer),
  };

  async function open<T>(screen: Type<T>) {
    TestBed.configureTestingModule({
      imports: [screen],
      providers: [
        { provide: AccountingService, useValue: books },
        { provide: ToastrService, useValue: toasts },
        { provide: DocumentExport, useValue: documents },
        {
          provide: DataService,
          useValue: { getCurrentBoutique: () => ({ id: '1', nom: 'Bazar' }) },
        },
      ],
    });
    const fixture = TestBed.createComponent(screen);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const pick = async (selector: string, value: string) => {
      const input = root.querySelector<HTMLInputElement | HTMLSelectElement>(selector)!;
      input.value = value;
      input.dispatchEvent(new Event('change'));
      await fixture.whenStable();
    };
    return { root, pick, settle: () => fixture.whenStable() };
  }

  beforeEach(() => {
    vi.clearAllMocks();
  });

  it('ledger: loads without dates, then with each picker and the account; a zero balance is a debit one', async () => {
    const ledger: LedgerAccount[] = [
      {
        compte: { numero: '571', libelle: 'Caisse' },
        total_debit: 15000,
        total_credit: 15000,
        solde_final: 0,
        mouvements: [
          {
            date: '2026-12-01',
            numero_piece: 'VT-1',
            journal: 'VT',
            libelle: 'Vente',
            debit: 15000,
            credit: 0,
            solde_progressif: 15000,
          },
          {
            date: '2026-12-02',
            numero_piece: 'CA-1',
            journal: 'CA',
            libelle: 'Versement',
            debit: 0,
            credit: 15000,
            solde_progressif: 0,
          },
        ],
      },
    ];
    answer = of(ledger);
    const { root, pick } = await open(GrandLivre);
    expect(books.getLedger).toHaveBeenCalledWith({}, null);
    expect(flat(root.querySelector('[data-test="ledger-balance"]'))).toBe(
      'Solde : Débiteur 0 FCFA',
    );
    const lines = root.querySelectorAll('[data-test="ledger-line"]');
    expect(cells(lines[0])).toBe('01/12/2026|VT-1|VT|Vente|15 000|-|15 000');
    expect(flat(root.querySelector('.books-print-head'))).toContain('Période : Origine au ');
    await pick('[data-test="date-debut"]', '2026-12-01');
    await pick('[data-test="ledger-account"]', '0');
    expect(books.getLedger).toHaveBeenLastCalledWith({ date_debut: '2026-12-01' }, null);
  });

  it('ledger: a credit balance is red and shown without its sign', async () => {
    answer = of([
      { compte: { numero: '701', libelle: 'Ventes' }, solde_final: -15000, mouvements: [] },
    ]);
    const { root } = await open(GrandLivre);
    const badge = root.querySelector('[data-test="ledger-balance"]')!;
    expect(flat(badge)).toBe('Solde : Créditeur 15 000 FCFA');
    expect(badge.classList).toContain('bad');
  });

  it('ledger: ten thousand lines of one account draw one page of them', async () => {
    const mouvements = Array.from({ length: 10_000 }, (_, i) => ({
      date: '2026-12-01',
      numero_piece: `VT-${i}`,
      debit: 100,
      credit: 0,
      solde_progressif: 100 * (i + 1),
    }));
    answer = of([
      { compte: { numero: '571', libelle: 'Caisse' }, solde_final: 1_000_000, mouvements },
    ]);
    const { root } = await open(GrandLivre);
    expect(root.querySelectorAll('[data-test="ledger-line"]').length).toBe(50);
    expect(root.querySelector('.pager')).not.toBeNull();
  });

  it('trial balance: no accounts gives the empty text and no badge; totals show the verdict', async () => {
    answer = of({});
    let view = await open(BalanceGenerale);
    expect(flat(view.root.querySelector('[data-test="trial-empty"]'))).toContain(
      'Aucun compte mouvementé pour cette période',
    );
    expect(view.root.querySelector('[data-test="trial-verdict"]')).toBeNull();
    expect(view.root.querySelector('[data-test="trial-totals"]')).toBeNull();
    TestBed.resetTestingModule();
    const balance: TrialBalance = {
      comptes: [
        {
          numero: '571',
          libelle: 'Caisse',
          total_debit: 15000,
          total_credit: 0,
          solde_debiteur: 15000,
          solde_crediteur: 0,
        },
        {
          numero: '701',
          libelle: 'Ventes',
          total_debit: 0,
          total_credit: 15000,
          solde_debiteur: 0,
          solde_crediteur: 15000,
        },
      ],
      totaux: {
        total_debit: 15000,
        total_credit: 15000,
        total_solde_debiteur: 15000,
        total_solde_crediteur: 15000,
        is_equilibree: true,
      },
    };
    answer = of(balance);
    view = await open(BalanceGenerale);
    expect(flat(view.root.querySelector('[data-test="trial-verdict"]'))).toBe(
      'Balance Équilibrée (Débit = Crédit)',
    );
    expect(cells(view.root.querySelectorAll('[data-test="trial-row"]')[1])).toBe(
      '701|Ventes|-|15 000|-|15 000',
    );
    expect(cells(view.root.querySelector('[data-test="trial-totals"]')!)).toBe(
      'Totaux Généraux :|15 000|15 000|15 000|15 000',
    );
    answer = of({ ...balance, totaux: { ...balance.totaux, is_equilibree: false } });
    await view.pick('[data-test="date-fin"]', '2026-12-31');
    expect(books.getTrialBalance).toHaveBeenLastCalledWith({ date_fin: '2026-12-31' });
    expect(flat(view.root.querySelector('[data-test="trial-verdict"]'))).toBe(
      'Déséquilibre détecté',
    );
  });

  it('trial balance: a failed reload keeps the figures and says so', async () => {
    answer = of({
      comptes: [{ numero: '571', libelle: 'Caisse', total_debit: 5 }],
      totaux: { is_equilibree: true },
    });
    const view = await open(BalanceGenerale);
    answer = throwError(() => ({ status: 500 }));
    await view.pick('[data-test="date-debut"]', '2026-01-01');
    expect(toasts.error).toHaveBeenCalledWith('Erreur lors du chargement de la Balance.', 'Erreur');
    expect(view.root.querySelectorAll('[data-test="trial-row"]').length).toBe(1);
  });

  it('income statement: a loss shows its amount in red with the service word', async () => {
    const statement: IncomeStatement = {
      total_produits: 50000,
      total_charges: 200000,
      resultat_net: -150000,
      statut_resultat: 'Perte',
      charges: [{ numero: '622', libelle: 'Loyer', montant: 200000 }],
      produits: [],
    };
    answer = of(statement);
    const { root } = await open(CompteResultat);
    const card = root.querySelector('[data-test="net-card"]')!;
    expect(flat(card)).toContain('Résultat Net (Perte)');
    expect(flat(root.querySelector('[data-test="net-amount"]'))).toBe('150 000 FCFA');
    expect(card.classList).toContain('danger-text');
    expect(flat(root)).toContain('Aucun produit comptabilisé sur cette période.');
  });

  it('balance sheet: the service verdict rules, a gap of 0 when it says unbalanced with equal totals', async () => {
    const sheet: BalanceSheet = {
      actif: { total: 15000, tresorerie: [{ numero: '571', libelle: 'Caisse', net: 15000 }] },
      passif: { total: 15000, capitaux: [{ numero: '13', libelle: 'Résultat net', net: 15000 }] },
      equilibre: false,
    };
    answer = of(sheet);
    let view = await open(Bilan);
    expect(flat(view.root.querySelector('[data-test="sheet-check"]'))).toBe(
      "Contrôle d'Équilibre Écart : 0 FCFA",
    );
    expect(flat(view.root)).toContain('Aucune immobilisation enregistrée.');
    expect(flat(view.root)).toContain('Aucun découvert ou concours bancaire.');
    TestBed.resetTestingModule();
    answer = of({ ...sheet, equilibre: true });
    view = await open(Bilan);
    expect(flat(view.root.querySelector('[data-test="sheet-check"]'))).toBe(
      "Contrôle d'Équilibre Bilan Parfaitement Équilibré",
    );
    [...view.root.querySelectorAll('button')]
      .find((b) => b.textContent!.trim() === 'Export PDF')!
      .click();
    expect(documents.download).toHaveBeenCalledWith(
      'bilan',
      0,
      `bilan-${new Date().getFullYear()}.pdf`,
      {},
    );
  });
});
