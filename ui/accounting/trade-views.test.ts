import type { Type } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { of, type Observable } from 'rxjs';

import { DocumentExport } from '../core/documents/document-export.service';
import { BusyService } from '../core/feedback/busy.service';
import { AuthService } from '../core/session/auth.service';
import { NatureLoader } from '../core/shop/nature-loader.service';
import { ComptaCa } from './compta-ca/compta-ca';
import { ComptaFacture } from './compta-facture/compta-facture';
import { ComptaInventaire } from './compta-inventaire/compta-inventaire';
import type { InvoiceRow } from './invoices';
import type { MovementJournal } from './movements';
import { TradeService } from './trade.service';
import type { TurnoverAnswer } from './turnover';

const flat = (el: Element | null) => (el?.textContent ?? '').replace(/\s+/g, ' ').trim();

describe('trade views', () => {
  let turnover: Observable<TurnoverAnswer>;
  let invoices: (year?: number) => Observable<InvoiceRow[]>;
  let movements: Observable<MovementJournal>;
  let margins = true;
  const trade = {
    getTurnover: vi.fn(() => turnover),
    getYears: vi.fn(() => of([2025, 2026])),
    getInvoices: vi.fn((year?: number) => invoices(year)),
    getMovements: vi.fn(() => movements),
  };
  const documents = {
    download: vi.fn(() => Promise.resolve()),
    print: vi.fn(() => Promise.resolve()),
  };

  async function open<T>(screen: Type<T>) {
    TestBed.configureTestingModule({
      imports: [screen],
      providers: [
        provideRouter([]),
        { provide: TradeService, useValue: trade },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
        { provide: AuthService, useValue: { canViewMargins: () => margins } },
        {
          provide: NatureLoader,
          useValue: { getUnitLabel: () => 'Unités', link: (p: string) => `/${p}` },
        },
        { provide: DocumentExport, useValue: documents },
      ],
    });
    const fixture = TestBed.createComponent(screen);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const button = (text: string) =>
      [...root.querySelectorAll('button')].find((b) => flat(b) === text)!;
    return {
      root,
      button,
      settle: () => fixture.whenStable(),
      detect: () => fixture.detectChanges(),
    };
  }

  beforeEach(() => {
    vi.clearAllMocks();
    margins = true;
    turnover = of({
      par_annee: [{ annee: 2025 }, { annee: 2026, is_active: true }],
      annee_actuelle: 2026,
      par_mois: [
        { mois_num: 3, qtv: 12, ca: 200000, cout_achat: 150000 },
        { mois_num: 4, qtv: 0, ca: 0, cout_achat: 0 },
      ],
      annual_stats: {
        total_ca: 200000,
        total_qtv: 12,
        total_benefice: 50000,
        total_cout_achat: 150000,
        taux_marge: 25,
      },
    });
  });

  it('turnover: margins by row, quarter dates, and a year change that keeps the quarter', async () => {
    const { root, button, settle } = await open(ComptaCa);
    expect(trade.getTurnover).toHaveBeenCalledWith({ annee: new Date().getFullYear() });
    const rows = root.querySelectorAll('[data-test="ca-row"]');
    expect(flat(rows[0])).toContain('Mars');
    expect(flat(rows[0])).toContain('50 000 FCFA');
    expect(flat(rows[0])).toContain('25.0%');
    expect(flat(rows[1])).toContain('0.0%');
    expect(flat(root.querySelector('[data-test="ca-periods"]'))).toBe('2 période(s) analysée(s)');
    // Quarter mode starts on the first quarter; the quarter buttons are driven end to end.
    button('Trimestres').click();
    await settle();
    expect(trade.getTurnover).toHaveBeenLastCalledWith({
      annee: 2026,
      date_debut: '2026-01-01',
      date_fin: '2026-03-31',
    });
    const year = root.querySelector<HTMLSelectElement>('[data-test="ca-year"]')!;
    year.value = '2025';
    year.dispatchEvent(new Event('change'));
    await settle();
    expect(trade.getTurnover).toHaveBeenLastCalledWith({
      annee: 2025,
      date_debut: '2025-01-01',
      date_fin: '2025-03-31',
    });
  });

  it('turnover: without the margin permission no cost, profit or rate is shown', async () => {
    margins = false;
    const { root } = await open(ComptaCa);
    expect(root.querySelector('[data-test="ca-profit"]')).toBeNull();
    expect(flat(root)).not.toContain('Taux de Marge');
    expect(flat(root)).not.toContain('Coût Achat');
    expect(flat(root.querySelector('[data-test="ca-total"]'))).toBe('200 000 FCFA');
  });

  it('invoices: 23 invoices make three pages, numbered on from 21 on the third', async () => {
    const list: InvoiceRow[] = Array.from({ length: 23 }, (_, i) => ({
      idFacture: i + 1,
      dateVente: '2026-03-05 10:00:00',
      nomClient: `Client ${i + 1}`,
      telClient: i === 0 ? '' : '70112233',
      quantite: 2,
      montant: 15000,
      statut: i === 0 ? 'Payée' : '',
    }));
    invoices = () => of(list);
    const { root, button, settle } = await open(ComptaFacture);
    const first = root.querySelector('[data-test="invoice-row"]')!;
    expect(flat(first)).toContain('5 mars 2026');
    expect(flat(first)).toContain('REF: FAC-1');
    expect(flat(first)).toContain('Sans contact');
    expect(flat(first)).toContain('15 000F');
    expect(flat(first)).toContain('Payée');
    expect(flat(root.querySelectorAll('[data-test="invoice-row"]')[1])).toContain('En attente');
    expect(flat(root.querySelector('[data-test="invoice-count"]'))).toBe('23 Documents');
    button('3').click();
    await settle();
    const numbers = [...root.querySelectorAll('[data-test="invoice-number"]')].map((n) => flat(n));
    expect(numbers).toEqual(['21', '22', '23']);
  });

  it('invoices: a year loads its invoices, "Rechercher Client" opens the customers', async () => {
    invoices = () => of([]);
    const { root, settle } = await open(ComptaFacture);
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigateByUrl').mockResolvedValue(true);
    const select = root.querySelector<HTMLSelectElement>('[data-test="invoice-year"]')!;
    select.value = '2025';
    select.dispatchEvent(new Event('change'));
    await settle();
    expect(trade.getInvoices).toHaveBeenLastCalledWith(2025);
    expect(flat(root)).toContain('Factures émises pour 2025');
    const calls = trade.getInvoices.mock.calls.length;
    select.value = 'client';
    select.dispatchEvent(new Event('change'));
    expect(navigate).toHaveBeenCalledWith('/clients/index');
    expect(trade.getInvoices.mock.calls.length).toBe(calls);
  });

  it('movements: the flow filter hides sales and payments, a sale number finds its sale, the export names the period', async () => {
    movements = of({
      boutique: { id: 4, nom: 'Bazar' },
      stats: { valeurAchatEntrante: 8000, valeurVenteSortante: 5000 },
      items: [
        {
          isGroup: true,
          vente_id: 42,
          date: '2026-03-02T10:00:00Z',
          description: 'Vente',
          items: [{ quantite: 1, prix_vente: 5000, prix_achat: 4000 }],
          impactNet: 1000,
        },
        {
          type: 'paiement',
          id: 7,
          vente_id: 9,
          date_paiement: '2026-03-03T10:00:00Z',
          montant: 3000,
        },
        {
          type: 'ajout',
          id: 123,
          created_at: '2026-03-01T08:00:00Z',
          quantite: 2,
          prix_achat: 4000,
          description: 'Réappro',
        },
      ],
    });
    const { root, settle } = await open(ComptaInventaire);
    const rows = () => [...root.querySelectorAll('[data-test="movement-row"]')].map((r) => flat(r));
    expect(rows().length).toBe(3);
    expect(rows()[0]).toContain('PAY-0007');
    const kind = root.querySelector<HTMLSelectElement>('[data-test="movement-kind"]')!;
    kind.value = 'ajout';
    kind.dispatchEvent(new Event('change'));
    await settle();
    expect(rows().length).toBe(1);
    expect(rows()[0]).toContain('MOV-0123');
    kind.value = '';
    kind.dispatchEvent(new Event('change'));
    const search = root.querySelector<HTMLInputElement>('[data-test="movement-search"]')!;
    search.value = '42';
    search.dispatchEvent(new Event('input'));
    await settle();
    expect(rows().length).toBe(1);
    expect(rows()[0]).toContain('TRANS-0042');
    (root.querySelector('[data-test="movement-row"]') as HTMLElement).click();
    await settle();
    expect(root.querySelectorAll('[data-test="movement-detail"]').length).toBe(1);
    expect(flat(root.querySelector('[data-test="movement-margin"]'))).toContain('-3 000 FCFA');
    expect(root.querySelector('[data-test="movement-margin"]')!.classList).toContain('danger-text');
    [...root.querySelectorAll('button')]
      .find((b) => b.textContent!.trim() === 'Exporter PDF')!
      .click();
    expect(documents.download).toHaveBeenCalledWith('inventaire', 4, 'Inventaire_tous_.pdf', {});
  });
});
