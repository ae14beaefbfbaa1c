import { TestBed } from '@angular/core/testing';
import { ToastrService } from 'ngx-toastr';
import { Subject, of, throwError, type Observable } from 'rxjs';

import { DataService } from '../../core/data/data.service';
import { DocumentExport } from '../../core/documents/document-export.service';
import { AccountingService } from '../accounting.service';
import type { Account, Entry, EntryBody } from '../books';
import { JournalEcritures } from './journal-ecritures';

const account = (id: number, numero: string, libelle: string): Account => ({
  id,
  numero,
  libelle,
  classe: Number(numero[0]),
  type: 'actif',
  sens_normal: 'debit',
  is_system: true,
});

const sale: Entry = {
  numero_piece: 'VT-2026-00001',
  libelle: 'Vente FAC-2026-00001',
  date_ecriture: '2026-12-01',
  journal: { code: 'VT' },
  source_type: 'vente',
  lignes: [
    {
      compte: { numero: '571', libelle: 'Caisse' },
      libelle: 'Vente FAC-2026-00001',
      debit: 15000,
      credit: 0,
    },
    {
      compte: { numero: '701', libelle: 'Ventes' },
      libelle: 'Marchandises',
      debit: 0,
      credit: 15000,
    },
  ],
};

describe('JournalEcritures', () => {
  let posted: Observable<unknown>;
  let entries: Observable<Entry[]>;
  const toasts = { error: vi.fn(), warning: vi.fn(), success: vi.fn() };
  const documents = { download: vi.fn(() => Promise.resolve()) };
  const books = {
    getJournals: vi.fn(() => of([{ id: 6, code: 'OD', libelle: 'Opérations diverses' }])),
    getAccounts: vi.fn(() => of([account(1, '571', 'Caisse'), account(2, '101', 'Capital')])),
    getEntries: vi.fn(() => entries),
    createEntry: vi.fn((body: EntryBody) => {
      void body;
      return posted;
    }),
    getEntriesFile: vi.fn(),
  };

  async function open() {
    TestBed.configureTestingModule({
      imports: [JournalEcritures],
      providers: [
        { provide: AccountingService, useValue: books },
        { provide: ToastrService, useValue: toasts },
        { provide: DocumentExport, useValue: documents },
        { provide: DataService, useValue: { getCurrentBoutique: () => ({ id: '1', nom: null }) } },
      ],
    });
    const fixture = TestBed.createComponent(JournalEcritures);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const settle = () => fixture.whenStable();
    const button = (text: string) =>
      [...root.querySelectorAll('button')].find((b) => b.textContent!.trim() === text)!;
    const lines = () => [...root.querySelectorAll('[data-test="entry-line"]')];
    const set = (el: HTMLInputElement | HTMLSelectElement, value: string, event = 'input') => {
      el.value = value;
      el.dispatchEvent(new Event(event));
    };
    const fillLine = (i: number, compte: string, debit: string, credit: string) => {
      const line = lines()[i];
      set(line.querySelector('select')!, compte, 'change');
      const [d, c] = line.querySelectorAll('input');
      set(d, debit);
      set(c, credit);
    };
    const validate = () => root.querySelector<HTMLButtonElement>('[data-test="entry-validate"]')!;
    return { root, settle, button, lines, set, fillLine, validate };
  }

  beforeEach(() => {
    vi.clearAllMocks();
    posted = of({ message: 'ok' });
    entries = of([sale]);
  });

  it('shows each entry with its lines, a zero side as "-", a line label only when it differs', async () => {
    const { root } = await open();
    const card = root.querySelector('[data-test="entry-card"]')!;
    const text = card.textContent!.replace(/\s+/g, ' ');
    expect(text).toContain('VT-2026-00001');
    expect(text).toContain('01/12/2026 • Journal: VT');
    expect(text).toContain('vente');
    expect(text).toContain('15 000');
    const rows = [...card.querySelectorAll('tbody tr')].map((r) =>
      [...r.querySelectorAll('td')].map((td) => td.textContent!.trim()).join('|'),
    );
    expect(rows[0]).toBe('571|Caisse|15 000|-');
    expect(rows[1]).toBe('701|Ventes (Marchandises)|-|15 000');
  });

  it('validates only a balanced entry that moves something, and never twice while the call runs', async () => {
    const pending = new Subject<unknown>();
    posted = pending;
    const { root, button, fillLine, validate, set, settle } = await open();
    button('Nouvelle Écriture').click();
    await settle();
    expect(validate().disabled).toBe(true);
    set(root.querySelector<HTMLInputElement>('[data-test="entry-label"]')!, 'Apport personnel');
    fillLine(0, '1', '250000', '');
    fillLine(1, '2', '', '249000');
    await settle();
    expect(root.querySelector('[data-test="entry-status"]')!.textContent).toBe(
      ' Écart : 1 000 FCFA ',
    );
    expect(validate().disabled).toBe(true);
    fillLine(1, '2', '', '250000');
    await settle();
    expect(root.querySelector('[data-test="entry-status"]')!.textContent).toBe(
      ' Écriture Équilibrée ✓ ',
    );
    validate().click();
    await settle();
    expect(validate().disabled).toBe(true);
    validate().click();
    expect(books.createEntry).toHaveBeenCalledTimes(1);
    const body = books.createEntry.mock.calls[0][0];
    expect(body).toMatchObject({
      journal_code: 'OD',
      libelle: 'Apport personnel',
      lignes: [
        { compte_id: 1, debit: 250000, credit: 0, libelle: 'Apport personnel' },
        { compte_id: 2, debit: 0, credit: 250000, libelle: 'Apport personnel' },
      ],
    });
    expect(body.idempotency_key).toBeTruthy();
    const loads = books.getEntries.mock.calls.length;
    pending.next({ message: 'ok' });
    pending.complete();
    await settle();
    expect(toasts.success).toHaveBeenCalledWith(
      'Écriture comptable enregistrée avec succès.',
      'Succès',
    );
    expect(root.querySelector('[role="dialog"]')).toBeNull();
    expect(books.getEntries.mock.calls.length).toBe(loads + 1);
  });

  it('keeps the dialog after a refusal, resends the same content with the same key, an edited one with a new key', async () => {
    posted = throwError(() => ({ status: 422, error: { message: 'Compte inconnu.' } }));
    const { root, button, fillLine, validate, set, settle } = await open();
    button('Nouvelle Écriture').click();
    await settle();
    set(root.querySelector<HTMLInputElement>('[data-test="entry-label"]')!, 'Frais transport');
    fillLine(0, '1', '5000', '');
    fillLine(1, '0', '', '5000');
    await settle();
    validate().click();
    await settle();
    expect(toasts.error).toHaveBeenCalledWith('Compte inconnu.', 'Erreur');
    expect(root.querySelector('[role="dialog"]')).not.toBeNull();
    validate().click();
    await settle();
    fillLine(1, '2', '', '5000');
    await settle();
    validate().click();
    await settle();
    const keys = books.createEntry.mock.calls.map((c) => c[0].idempotency_key);
    expect(keys[0]).toBe(keys[1]);
    expect(keys[2]).not.toBe(keys[1]);
    expect(books.createEntry.mock.calls[0][0].lignes[1].compte_id).toBe(0);
  });

  it('adds lines and removes them down to two, never fewer', async () => {
    const { root, button, lines, settle } = await open();
    button('Nouvelle Écriture').click();
    await settle();
    expect(root.querySelector('[title="Supprimer la ligne"]')).toBeNull();
    button('Ajouter une ligne').click();
    await settle();
    expect(lines().length).toBe(3);
    root.querySelector<HTMLButtonElement>('[title="Supprimer la ligne"]')!.click();
    await settle();
    expect(lines().length).toBe(2);
    expect(root.querySelector('[title="Supprimer la ligne"]')).toBeNull();
  });

  it('reloads on each filter, keeps the list when a load fails, exports the filters', async () => {
    const { root, set, settle } = await open();
    set(root.querySelector<HTMLSelectElement>('[data-test="journal-filter"]')!, '6', 'change');
    set(root.querySelector<HTMLInputElement>('[data-test="date-debut"]')!, '2026-12-01', 'change');
    set(root.querySelector<HTMLInputElement>('[data-test="entry-search"]')!, '  ');
    await settle();
    expect(books.getEntries).toHaveBeenLastCalledWith({
      journal_id: '6',
      date_debut: '2026-12-01',
      date_fin: '',
      search: '  ',
    });
    entries = throwError(() => ({ status: 500 }));
    set(root.querySelector<HTMLInputElement>('[data-test="entry-search"]')!, 'VT');
    await settle();
    expect(toasts.error).toHaveBeenCalledWith('Erreur lors du chargement des écritures.', 'Erreur');
    expect(root.querySelectorAll('[data-test="entry-card"]').length).toBe(1);
    [...root.querySelectorAll('button')]
      .find((b) => b.textContent!.trim() === 'Export PDF')!
      .click();
    expect(documents.download).toHaveBeenCalledWith(
      'journal',
      0,
      `journal-${new Date().getFullYear()}.pdf`,
      { start_date: '2026-12-01', journal_id: '6', search: 'VT' },
    );
  });
});
