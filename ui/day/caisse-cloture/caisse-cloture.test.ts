import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Subject, of, throwError, type Observable } from 'rxjs';

import { ThermalPrinter } from '../../core/documents/thermal-printer.service';
import { BusyService } from '../../core/feedback/busy.service';
import type { ClosingRecord } from '../billetage';
import type { ClosingAnswer, SessionStatus, TicketZ } from '../day-shapes';
import { ReportService } from '../report.service';
import { CaisseCloture } from './caisse-cloture';

const open: SessionStatus = {
  is_closed: false,
  flux_caisse: {
    fond_de_caisse: 20000,
    encaissements_especes: 150000,
    recouvrements_especes: 10000,
    decaissements_especes: 5000,
  },
  autres_modes: { orange_money: 12000, moov_money: 0, wave: 3000, ventes_credit: 8000 },
  synthese_financiere: {
    ventes_net: 173000,
    nombre_ventes: 9,
    total_depenses: 5000,
    nombre_depenses: 1,
    benefice_net: 41000,
  },
};

const closed: SessionStatus = {
  ...open,
  is_closed: true,
  cloture_info: {
    id: 4,
    billetage: { '10000': 17, '5000': 1, coin_25: 2 },
    notes_cloture: 'Tiroir vérifié',
    cloture_par: 'Awa',
    created_at: '2026-12-15 21:05:00',
    ecart_caisse: 50,
  },
};

const ticket: TicketZ = {
  date: '2026-12-15',
  heure_cloture: '21:05',
  cloture_par: 'Awa',
  report_id: 4,
};

describe('CaisseCloture', () => {
  let statuses: SessionStatus[];
  let closeAnswer: () => Observable<ClosingAnswer>;
  let thermalPrinted: boolean;
  const sent: ClosingRecord[] = [];
  const asked: string[] = [];
  const toasts = { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() };
  const busy = { show: vi.fn(), hide: vi.fn() };
  const thermal = { print: vi.fn(async () => thermalPrinted) };

  async function screen() {
    TestBed.configureTestingModule({
      imports: [CaisseCloture],
      providers: [
        provideRouter([]),
        {
          provide: ReportService,
          useValue: {
            sessionStatus: vi.fn((day: string) => {
              asked.push(day);
              return of(statuses.shift() ?? closed);
            }),
            close: (record: ClosingRecord) => {
              sent.push(record);
              return closeAnswer();
            },
            ticketZ: () => of(ticket),
            reportPdf: () => of(new Blob(['%PDF'])),
          },
        },
        { provide: ThermalPrinter, useValue: thermal },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: busy },
      ],
    });
    const fixture = TestBed.createComponent(CaisseCloture);
    fixture.componentRef.setInput('now', () => new Date(2026, 11, 15, 20, 0));
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const q = <T extends Element = HTMLElement>(sel: string) => root.querySelector<T>(sel)!;
    const text = (test: string) =>
      q(`[data-test="${test}"]`).textContent!.replace(/\s+/g, ' ').trim();
    const type = async (sel: string, value: string) => {
      const input = q<HTMLInputElement>(sel);
      input.value = value;
      input.dispatchEvent(new Event('input'));
      input.dispatchEvent(new Event('change'));
      await fixture.whenStable();
    };
    const click = async (test: string) => {
      q<HTMLButtonElement>(`[data-test="${test}"]`).click();
      await fixture.whenStable();
    };
    return { root, q, text, type, click, settle: () => fixture.whenStable() };
  }

  beforeEach(() => {
    vi.clearAllMocks();
    sent.length = 0;
    asked.length = 0;
    statuses = [open, closed];
    thermalPrinted = false;
    closeAnswer = () =>
      of({ report: { id: 4 }, ticket_z: ticket, whatsapp_link: 'https://wa.me/?text=Z' });
  });

  it("loads today's session and expects float + cash takings + installments − cash out", async () => {
    const s = await screen();
    expect(asked).toEqual(['2026-12-15']);
    expect(busy.show).toHaveBeenCalledWith('Calcul de la session de caisse...');
    expect(s.text('session-state')).toBe('Session Ouverte');
    expect(s.text('expected-cash')).toBe('175 000 FCFA');
    expect(s.text('counted-cash')).toBe('0 FCFA');
    expect(s.text('discrepancy')).toContain('Manquant / Déficit de Caisse');
    expect(s.text('discrepancy-amount')).toBe('-175 000 FCFA');
    // A lower float typed on screen lowers the expectation with it.
    await s.type('#closing-float', '10000');
    expect(s.text('expected-cash')).toBe('165 000 FCFA');
  });

  it('reads a negative or emptied count as 0, and balances the drawer to the expected cash', async () => {
    const s = await screen();
    await s.type('#count-10000', '-3');
    expect(s.q<HTMLInputElement>('#count-10000').value).toBe('0');
    await s.type('#count-5000', '2');
    expect(s.text('counted-cash')).toBe('10 000 FCFA');
    await s.type('#count-5000', '');
    expect(s.text('counted-cash')).toBe('0 FCFA');
    expect(s.q<HTMLInputElement>('#count-5000').value).toBe('0');
    await s.click('balance');
    expect(toasts.info).toHaveBeenCalledWith('Billetage ajusté au solde théorique', 'Billetage');
    expect(s.q<HTMLInputElement>('#count-10000').value).toBe('17');
    expect(s.q<HTMLInputElement>('#count-5000').value).toBe('1');
    expect(s.text('counted-cash')).toBe('175 000 FCFA');
    expect(s.text('discrepancy')).toContain('Caisse Équilibrée');
    await s.type('#count-coin_500', '1');
    expect(s.text('discrepancy-amount')).toBe('+500 FCFA');
    expect(s.text('discrepancy')).toContain('Excédent de Caisse');
  });

  it('asks before closing with nothing counted, and sends nothing when declined', async () => {
    statuses = [{ ...open, flux_caisse: { fond_de_caisse: 12000 } }];
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const s = await screen();
    await s.click('close-day');
    expect(confirm).toHaveBeenCalledWith(
      "Le montant d'espèces comptées est de 0 FCFA alors que le solde théorique est supérieur à 0. Confirmez-vous ce manquant ?",
    );
    expect(sent).toEqual([]);
    confirm.mockRestore();
  });

  it('closes once while the call runs, then shows the Ticket Z and the closed day', async () => {
    const answer = new Subject<ClosingAnswer>();
    closeAnswer = () => answer;
    const s = await screen();
    await s.click('balance');
    await s.type('#closing-notes', 'Tiroir vérifié');
    await s.click('close-day');
    expect(s.q<HTMLButtonElement>('[data-test="close-day"]').disabled).toBe(true);
    await s.click('close-day');
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({
      date: '2026-12-15',
      fond_de_caisse: 20000,
      total_especes_physique: 175000,
      notes_cloture: 'Tiroir vérifié',
    });
    expect(sent[0]).not.toHaveProperty('solde_theorique');
    expect(sent[0]).not.toHaveProperty('ecart_caisse');
    expect(sent[0].idempotency_key).toMatch(/^[0-9a-f]{32}$/);

    answer.next({ report: { id: 4 }, ticket_z: ticket, whatsapp_link: 'https://wa.me/?text=Z' });
    answer.complete();
    await s.settle();
    expect(toasts.success).toHaveBeenCalledWith(
      'Clôture de caisse validée et enregistrée !',
      'Succès',
    );
    expect(s.root.querySelector('[data-test="ticket-z"]')).not.toBeNull();
    expect(s.q<HTMLAnchorElement>('a[href="https://wa.me/?text=Z"]').textContent).toContain(
      'Envoyer WhatsApp',
    );
    expect(asked).toEqual(['2026-12-15', '2026-12-15']);
    expect(s.text('session-state')).toBe('Session Clôturée');
  });

  it('keeps the entries and the key when the closing is refused, and says why', async () => {
    closeAnswer = () =>
      throwError(() => ({
        status: 409,
        error: { message: 'La session de caisse de cette date est déjà clôturée.' },
      }));
    const s = await screen();
    await s.click('balance');
    await s.click('close-day');
    await s.click('close-day');
    expect(toasts.error).toHaveBeenCalledWith(
      'La session de caisse de cette date est déjà clôturée.',
      'Erreur',
    );
    expect(sent).toHaveLength(2);
    expect(sent[1].idempotency_key).toBe(sent[0].idempotency_key);
    expect(s.q<HTMLInputElement>('#count-10000').value).toBe('17');
    expect(s.q<HTMLButtonElement>('[data-test="close-day"]').disabled).toBe(false);
    closeAnswer = () => throwError(() => ({ status: 0, error: null }));
    await s.type('#count-coin_25', '1');
    await s.click('close-day');
    expect(toasts.error).toHaveBeenLastCalledWith('Erreur lors de la clôture de caisse', 'Erreur');
    // A changed count is another closing: a new key.
    expect(sent[2].idempotency_key).not.toBe(sent[0].idempotency_key);
  });

  it('shows a closed day read-only, with the counts stored at closing', async () => {
    statuses = [closed];
    const s = await screen();
    expect(s.text('session-state')).toBe('Session Clôturée');
    expect(s.text('closed-banner')).toContain(
      'Clôturé par Awa à 15/12/2026 21:05. Écart constaté : +50 FCFA.',
    );
    const inputs = [...s.root.querySelectorAll<HTMLInputElement>('input[type="number"], textarea')];
    expect(inputs.length).toBe(12 + 1);
    expect(inputs.every((i) => i.disabled)).toBe(true);
    expect(s.q<HTMLInputElement>('#count-10000').value).toBe('17');
    expect(s.q<HTMLInputElement>('#count-coin_25').value).toBe('2');
    expect(s.q<HTMLTextAreaElement>('#closing-notes').value).toBe('Tiroir vérifié');
    expect(s.root.querySelector('[data-test="balance"]')).toBeNull();
    expect(s.root.querySelector('[data-test="close-day"]')).toBeNull();

    // The next day is open: fresh counts, editable fields, and none of the closed day's notes.
    statuses = [open];
    const day = s.q<HTMLInputElement>('#closing-day');
    day.value = '2026-12-16';
    day.dispatchEvent(new Event('change'));
    await s.settle();
    expect(asked).toEqual(['2026-12-15', '2026-12-16']);
    expect(s.text('session-state')).toBe('Session Ouverte');
    expect(s.q<HTMLInputElement>('#count-10000').value).toBe('0');
    expect(s.q<HTMLInputElement>('#count-10000').disabled).toBe(false);
    expect(s.q<HTMLTextAreaElement>('#closing-notes').value).toBe('');
  });

  it('prints the Ticket Z on the till printer, else through the print window', async () => {
    statuses = [closed];
    const print = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    const s = await screen();
    await s.click('show-ticket');
    thermalPrinted = true;
    await s.click('ticket-z-print');
    await s.settle();
    expect(thermal.print).toHaveBeenCalledWith('ticket-z', 4);
    expect(print).not.toHaveBeenCalled();
    thermalPrinted = false;
    await s.click('ticket-z-print');
    await s.settle();
    expect(print).toHaveBeenCalledTimes(1);
    expect(toasts.error).not.toHaveBeenCalled();
    print.mockRestore();
  });
});
