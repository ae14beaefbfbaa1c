import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Subject, of, throwError, type Observable } from 'rxjs';

import { ThermalPrinter } from '../../core/documents/thermal-printer.service';
import type { DailyReport, ReportPage, TicketZ } from '../day-shapes';
import { ReportService } from '../report.service';
import { RapportsList } from './rapports-list';

const report = (id: number, extra: Partial<DailyReport> = {}): DailyReport => ({
  id,
  date: `2025-01-0${id}`,
  boutique: { nom: id === 1 ? 'Quincaillerie Diallo' : 'Boutique Awa', devise: 'FCFA' },
  total_ventes: 120000,
  total_depenses: 5000,
  benefice_net: 30000,
  nombre_ventes: 7,
  nombre_depenses: 1,
  ...extra,
});

const firstPage: ReportPage = {
  data: [
    report(1, { statut_cloture: 'cloture', total_especes_physique: 80000, ecart_caisse: -2500 }),
    report(2, {
      statut_cloture: 'cloture',
      total_especes_physique: 60000,
      ecart_caisse: 0,
      sent_at: '2025-01-02',
    }),
    report(3, { benefice_net: -4000 }),
  ],
  current_page: 1,
  last_page: 12,
  per_page: 20,
  total: 236,
};

describe('RapportsList', () => {
  let queries: Record<string, string>[];
  let whatsapp: Subject<{ message?: string }>;
  let ticketAnswer: () => Observable<TicketZ>;
  const toasts = { success: vi.fn(), error: vi.fn() };

  async function screen() {
    TestBed.configureTestingModule({
      imports: [RapportsList],
      providers: [
        provideRouter([]),
        {
          provide: ReportService,
          useValue: {
            reports: (q: Record<string, string>) => {
              queries.push(q);
              return of({ ...firstPage, current_page: Number(q['page']) });
            },
            sendWhatsapp: () => whatsapp,
            ticketZ: () => ticketAnswer(),
            generate: () => of({}),
            reportPdf: () => throwError(() => ({ status: 500 })),
          },
        },
        { provide: ThermalPrinter, useValue: { print: async () => false } },
        { provide: ToastrService, useValue: toasts },
      ],
    });
    const fixture = TestBed.createComponent(RapportsList);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const rows = () => [...root.querySelectorAll<HTMLElement>('[data-test="report-row"]')];
    const set = async (sel: string, value: string, event = 'change') => {
      const input = root.querySelector<HTMLInputElement>(sel)!;
      input.value = value;
      input.dispatchEvent(new Event(event));
      await fixture.whenStable();
    };
    return { root, rows, set, settle: () => fixture.whenStable() };
  }

  beforeEach(() => {
    vi.clearAllMocks();
    localStorage.setItem('boutique_id', '3');
    queries = [];
    whatsapp = new Subject();
    ticketAnswer = () => of({ numero_ticket_z: 12, cloture_par: 'Awa', date: '2025-01-01' });
  });

  afterEach(() => localStorage.clear());

  it('lists page 1 of the shop, each day in full with its cash and discrepancy', async () => {
    const s = await screen();
    expect(queries).toEqual([{ page: '1', boutique_id: '3' }]);
    const [first, second, third] = s.rows();
    expect(first.textContent).toContain('mercredi 1 janvier 2025');
    expect(first.querySelector('[data-test="report-cash"]')!.textContent).toContain('80 000 FCFA');
    expect(first.querySelector('[data-test="report-cash"]')!.textContent).toContain('-2 500 F');
    expect(second.querySelector('[data-test="report-cash"]')!.textContent).toContain(
      'Équilibré (0 F)',
    );
    expect(second.textContent).toContain('Envoyé');
    expect(third.querySelector('[data-test="report-cash"]')!.textContent!.trim()).toBe(
      'Non clôturé',
    );
    expect(third.textContent).toContain('En Attente');
    expect(third.querySelector('[data-kind="loss"]')).not.toBeNull();
    expect(s.root.querySelector('[data-test="reports-total"]')!.textContent!.trim()).toBe(
      'Page 1 sur 12 • Total 236 rapports',
    );
    const pages = [...s.root.querySelectorAll('[data-test="report-page"]')].map((b) =>
      b.textContent!.trim(),
    );
    expect(pages).toEqual(['1', '2', '3', '4', '5']);
  });

  it('filters only once both dates are set, and searches the raw date and shop name', async () => {
    const s = await screen();
    await s.set('#reports-start', '2025-01-01');
    s.root.querySelector<HTMLButtonElement>('[data-test="reports-filter"]')!.click();
    await s.settle();
    expect(queries).toHaveLength(1);
    await s.set('#reports-end', '2025-01-31');
    s.root.querySelector<HTMLButtonElement>('[data-test="reports-filter"]')!.click();
    await s.settle();
    expect(queries.at(-1)).toEqual({
      page: '1',
      start_date: '2025-01-01',
      end_date: '2025-01-31',
      boutique_id: '3',
    });
    await s.set('#reports-search', 'janv', 'input');
    expect(s.root.querySelector('[data-test="reports-empty"]')!.textContent).toContain(
      'Aucun rapport trouvé',
    );
    await s.set('#reports-search', 'diallo', 'input');
    expect(s.rows()).toHaveLength(1);
  });

  it("disables only the running row's own button, then reloads after sending", async () => {
    const s = await screen();
    const send = (row: HTMLElement) =>
      row.querySelector<HTMLButtonElement>('[title="Envoyer rapport par WhatsApp"]')!;
    send(s.rows()[0]).click();
    await s.settle();
    expect(send(s.rows()[0]).disabled).toBe(true);
    expect(send(s.rows()[1]).disabled).toBe(false);
    expect(
      s.rows()[0].querySelector<HTMLButtonElement>('[title="Régénérer le rapport"]')!.disabled,
    ).toBe(false);
    whatsapp.next({});
    whatsapp.complete();
    await s.settle();
    expect(toasts.success).toHaveBeenCalledWith('Message WhatsApp envoyé', 'Succès');
    expect(queries).toHaveLength(2);
    expect(send(s.rows()[0]).disabled).toBe(false);
  });

  it('opens the Ticket Z with the operator given as a plain name, and reports failures', async () => {
    const s = await screen();
    s.rows()[0].querySelector<HTMLButtonElement>('[title="Voir Ticket Z (80mm)"]')!.click();
    await s.settle();
    const ticket = s.root.querySelector('[data-test="report-ticket"]')!.textContent!;
    expect(ticket).toContain('TICKET Z DE CLÔTURE N° 12');
    expect(ticket).toContain('Opérateur: Awa');
    ticketAnswer = () => throwError(() => ({ status: 404 }));
    s.rows()[1].querySelector<HTMLButtonElement>('[title="Voir Ticket Z (80mm)"]')!.click();
    s.rows()[1].querySelector<HTMLButtonElement>('[title="Télécharger PDF A4"]')!.click();
    await s.settle();
    expect(toasts.error).toHaveBeenCalledWith(
      'Impossible de charger les données du Ticket Z',
      'Erreur',
    );
    expect(toasts.error).toHaveBeenCalledWith('Erreur lors du téléchargement du PDF', 'Erreur');
  });
});
