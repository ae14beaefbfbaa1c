import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Observable, Subject, of, throwError } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { dayValue } from './history-format';
import { HistoryService } from './history.service';
import { Historique } from './historique';

const N = '\u202f';
const today = dayValue(new Date());
const yesterday = dayValue(new Date(Date.now() - 86_400_000));

const savon = {
  id: 21,
  produit_id: 3,
  produit: { nom: 'Savon Karité' },
  quantite: 5,
  prix_unitaire: 2000,
  prix_base: 2000,
  remise: 0,
};
const todaySale = {
  id: 12,
  date_vente: `${today} 10:00:00`,
  user: { name: 'Moussa' },
  client_nom: 'Awa',
  montant_total: 10000,
  remise: 0,
  surplus: 0,
  statut: 'payee',
  type_paiement: 'contant',
  moyen_paiement: 'especes',
  detail_ventes: [savon],
};
const oldSale = { ...todaySale, id: 8, date_vente: `${yesterday} 10:00:00`, client_nom: 'Ibrahim' };
const pending = {
  id: 'off_1_abc',
  is_offline: true,
  date_vente: today,
  user: { name: 'Hors-Ligne (En attente sync)' },
  client_nom: 'ANONYME',
  montant_total: 500,
  statut: 'payee',
  detail_ventes: [],
};

describe('Historique', () => {
  let list: () => Observable<unknown[]>;
  let one: () => Observable<unknown>;
  let returned: () => Observable<unknown>;
  let cancelled: () => Observable<unknown>;
  const service = {
    getYears: vi.fn(() => of([{ annee: 2024 }])),
    getHistory: vi.fn(() => list()),
    getSale: vi.fn(() => one()),
    sendReturn: vi.fn(() => returned()),
    cancelSale: vi.fn(() => cancelled()),
  };
  const toasts = { success: vi.fn(), error: vi.fn(), warning: vi.fn(), info: vi.fn() };
  let root: HTMLElement;
  let settle: () => Promise<unknown>;

  async function open(rows: unknown[] = [pending, todaySale, oldSale]): Promise<void> {
    list = () => of(rows);
    TestBed.configureTestingModule({
      imports: [Historique],
      providers: [
        provideRouter([]),
        { provide: HistoryService, useValue: service },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    const fixture = TestBed.createComponent(Historique);
    fixture.autoDetectChanges();
    settle = () => fixture.whenStable();
    await settle();
    root = fixture.nativeElement as HTMLElement;
  }

  const all = (sel: string) => [...root.querySelectorAll<HTMLElement>(sel)];
  const text = (sel: string) => root.querySelector(sel)?.textContent?.trim() ?? null;
  const refs = () => all('[data-test="reference"]').map((e) => e.textContent?.trim());
  const click = async (sel: string, index = 0) => {
    all(sel)[index].click();
    await settle();
  };
  async function type(sel: string, value: string, event = 'input', index = 0): Promise<void> {
    const field = all(sel)[index] as HTMLInputElement;
    field.value = value;
    field.dispatchEvent(new Event(event));
    await settle();
  }

  beforeEach(() => {
    vi.clearAllMocks();
    one = () => of(todaySale);
    returned = () => of({ message: 'Audit de retour validé' });
    cancelled = () => of({ message: 'Vente annulée avec succès' });
  });

  it("opens on today's sales, pending ones first, and finds older ones once the start day moves", async () => {
    await open();
    expect(refs()[0]).toContain('#off_1_abc');
    expect(refs()[1]).toContain('#0012');
    expect(refs()).toHaveLength(2);
    // A pending sale is unknown to the service: no correction, no cancellation.
    const firstRow = all('[data-test="history-row"]')[0];
    expect(firstRow.textContent).toContain('Par Hors-Ligne (En attente sync)');
    expect(firstRow.querySelector('[data-test="retour"]')).toBeNull();
    expect(text('[data-test="amount"]')).toBe(`500 FCFA`);
    await type('[data-test="from"]', yesterday, 'change');
    expect(refs()).toHaveLength(3);
  });

  it('says the history is empty only when nothing was loaded', async () => {
    await open();
    await type('[data-test="search"]', 'personne');
    expect(refs()).toEqual([]);
    expect(text('[data-test="empty"]')).toBeNull();
    TestBed.resetTestingModule();
    await open([]);
    expect(text('[data-test="empty"]')).toBe('Aucun enregistrement historique disponible.');
  });

  it('corrects 5 units down to 3: warns above the quantity sold, refunds, sends once, reloads', async () => {
    const answer = new Subject<unknown>();
    returned = () => answer;
    await open();
    await click('[data-test="retour"]');
    expect(service.getSale).toHaveBeenCalledWith(12);
    await type('[data-test="quantite"]', '7', 'change');
    expect(toasts.warning).toHaveBeenCalledWith('Maximum: 5');
    expect((all('[data-test="quantite"]')[0] as HTMLInputElement).value).toBe('5');
    await type('[data-test="quantite"]', '3', 'change');
    expect(text('[data-test="impact-label"]')).toBe('Remboursement client :');
    expect(text('[data-test="impact-amount"]')).toBe(`-4${N}000 FCFA`);
    expect(text('[data-test="reintegration"]')).toContain('Réintégration de 2 unité(s)');
    await click('[data-test="confirmer-retour"]');
    await click('[data-test="confirmer-retour"]');
    expect(service.sendReturn).toHaveBeenCalledTimes(1);
    expect(service.sendReturn).toHaveBeenCalledWith(
      expect.objectContaining({
        vente_id: 12,
        montant_total: 6000,
        remise: 0,
        produits: [{ produit: { id: 3 }, quantite: 3, prix_unitaire: 2000, remise: 0 }],
      }),
    );
    expect((all('[data-test="confirmer-retour"]')[0] as HTMLButtonElement).disabled).toBe(true);
    answer.next({});
    answer.complete();
    await settle();
    expect(toasts.success).toHaveBeenCalledWith('Audit de retour validé');
    expect(root.querySelector('[data-test="correction"]')).toBeNull();
    expect(service.getHistory).toHaveBeenCalledTimes(2);
  });

  it('keeps the correction open after a refused return, ready to send again', async () => {
    returned = () => throwError(() => new Error('422'));
    await open();
    await click('[data-test="retour"]');
    await click('[data-test="retour-total"]');
    await click('[data-test="confirmer-retrait"]');
    expect(all('[data-test="return-line"]')[0].classList).toContain('returned');
    await click('[data-test="confirmer-retour"]');
    expect(toasts.error).toHaveBeenCalledWith('Erreur audit retour', 'Erreur');
    expect(root.querySelector('[data-test="correction"]')).not.toBeNull();
    expect((all('[data-test="confirmer-retour"]')[0] as HTMLButtonElement).disabled).toBe(false);
    // The retry is the same correction: same key, so the service applies it once if the first
    // had gone through after all; a changed correction is a new one.
    await click('[data-test="confirmer-retour"]');
    await click('[data-test="retablir"]');
    await click('[data-test="confirmer-retour"]');
    const keys = service.sendReturn.mock.calls.map(
      (call) => (call as unknown as [{ idempotency_key: string }])[0].idempotency_key,
    );
    expect(keys).toHaveLength(3);
    expect(keys[0]).toMatch(/^[0-9a-f]{32}$/);
    expect(keys[1]).toBe(keys[0]);
    expect(keys[2]).not.toBe(keys[0]);
  });

  it('does not open the correction when the sale cannot be read', async () => {
    one = () => throwError(() => new Error('offline'));
    await open();
    await click('[data-test="retour"]');
    expect(toasts.error).toHaveBeenCalledWith('Erreur détails vente', 'Erreur');
    expect(root.querySelector('[data-test="correction"]')).toBeNull();
  });

  it('cancels once however often the confirmation is pressed; a failure leaves the sale listed', async () => {
    const answer = new Subject<unknown>();
    cancelled = () => answer;
    await open();
    await click('[data-test="supprimer"]');
    expect(text('#confirm-title')).toBe('Annulation Totale');
    await click('[data-test="confirmer-annulation"]');
    await click('[data-test="confirmer-annulation"]');
    expect(service.cancelSale).toHaveBeenCalledTimes(1);
    expect(service.cancelSale).toHaveBeenCalledWith(12);
    answer.error(new Error('0'));
    await settle();
    expect(toasts.error).toHaveBeenCalledWith('Erreur annulation', 'Erreur');
    expect(refs()).toHaveLength(2);
    expect(service.getHistory).toHaveBeenCalledTimes(1);
  });

  it('shows the journal numbers of a sale in its detail, and nothing when the service sends none', async () => {
    one = () => of({ ...todaySale, journal: [{ numero: 42, evenement: 'vente', date: today }] });
    await open();
    await click('[data-test="details"]', 1);
    expect(text('#detail-title')).toContain('Vente #12');
    expect(text('[data-test="detail-net"]')).toBe(`10${N}000 FCFA`);
    expect(text('[data-test="journal"]')).toContain('Journal n° 42');
    TestBed.resetTestingModule();
    one = () => of(todaySale);
    await open();
    await click('[data-test="details"]', 1);
    expect(root.querySelector('[data-test="journal"]')).toBeNull();
  });

  it('tells when a chosen year has no sale and does not filter the table', async () => {
    await open();
    const select = root.querySelector('[data-test="annee"]') as HTMLSelectElement;
    const option = document.createElement('option');
    option.value = '2019';
    select.appendChild(option);
    select.value = '2019';
    select.dispatchEvent(new Event('change'));
    await settle();
    expect(toasts.info).toHaveBeenCalledWith('Aucune donnée pour 2019');
    expect(refs()).toHaveLength(2);
  });
});
