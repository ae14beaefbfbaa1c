import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { of } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { CreditsService } from '../credits.service';
import { agingBalanceOf, type Debtor } from '../reminder';
import { DebtorList } from './debtor-list';

const awa: Debtor = {
  nom: 'Awa Traoré',
  telephone: '70112233',
  clean_tel: '22370112233',
  total_dette: 15000,
  current: 0,
  days30_60: 0,
  over60: 15000,
  max_days: 75,
  ventes_count: 2,
  factures: [
    {
      id: 12,
      date_vente: '2026-10-01',
      date_echeance: '2026-10-31',
      days: 75,
      montant_formate: '15 000 FCFA',
    },
  ],
};
const seydou: Debtor = {
  nom: 'Seydou Keita',
  telephone: null,
  clean_tel: null,
  total_dette: 2000,
  current: 2000,
  days30_60: 0,
  over60: 0,
  max_days: 3,
  whatsapp_message: 'Bonjour Seydou, texte du service.',
  factures: [],
};

describe('DebtorList', () => {
  const toasts = { error: vi.fn(), warning: vi.fn() };
  const opened: string[] = [];

  async function open() {
    localStorage.setItem('boutique_id', '4');
    TestBed.configureTestingModule({
      imports: [DebtorList],
      providers: [
        provideRouter([]),
        {
          provide: CreditsService,
          useValue: {
            getShop: vi.fn(() => of({ nom: 'Boutique Plateau' })),
            getAgingBalance: () =>
              of(
                agingBalanceOf({
                  total_receivables: 17000,
                  total_current: 2000,
                  total_30_60: 0,
                  total_over_60: 15000,
                  debtors_count: 2,
                  debtors: [awa, seydou],
                }),
              ),
          },
        },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigate').mockResolvedValue(true);
    const fixture = TestBed.createComponent(DebtorList);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    // The reminder opens its address through a window; the test keeps it.
    vi.spyOn(window, 'open').mockImplementation((url) => {
      opened.push(String(url));
      return null;
    });
    return { root, navigate, settle: () => fixture.whenStable() };
  }

  const button = (root: HTMLElement, label: string) =>
    [...root.querySelectorAll('button')].find((b) => b.textContent?.trim().startsWith(label))!;

  beforeEach(() => {
    vi.clearAllMocks();
    vi.restoreAllMocks();
    opened.length = 0;
    localStorage.clear();
  });

  it('filters by age and opens the credits of a debtor', async () => {
    const { root, navigate, settle } = await open();
    expect(root.querySelector('[data-test="total-receivables"]')!.textContent).toBe('17 000 FCFA');
    expect(root.querySelectorAll('[data-test="debtor-row"]').length).toBe(2);
    button(root, '> 60j (Critique)').click();
    await settle();
    const rows = root.querySelectorAll('[data-test="debtor-row"]');
    expect(rows.length).toBe(1);
    expect(rows[0].textContent).toContain('AW');
    expect(rows[0].textContent).toContain('75 jour(s)');
    expect(root.querySelector('[data-test="debtor-count"]')!.textContent!.trim()).toBe(
      '1 débiteur(s) affiché(s)',
    );
    button(root, 'Consulter les crédits').click();
    expect(navigate).toHaveBeenCalledWith(['/credits/list'], {
      queryParams: { search: 'Awa Traoré' },
    });
  });

  it('opens the conversation with the edited letter, encoded, then closes', async () => {
    const { root, settle } = await open();
    button(root, 'Relancer').click();
    await settle();
    const area = root.querySelector<HTMLTextAreaElement>('#reminder-text')!;
    expect(area.value).toContain('*15 000 FCFA* auprès de *Boutique Plateau*');
    expect(area.value).toContain(
      '📋 Facture #FAC-12 du 01/10/2026 (Échéance : 31/10/2026) : 15 000 FCFA',
    );
    area.value = 'Bonjour Awa, merci de passer.';
    area.dispatchEvent(new Event('input'));
    button(root, 'Ouvrir WhatsApp').click();
    await settle();
    expect(opened).toEqual([
      'https://wa.me/22370112233?text=Bonjour%20Awa%2C%20merci%20de%20passer.',
    ]);
    expect(root.querySelector('#reminder-text')).toBeNull();
  });

  it("keeps the service's text and cannot remind a debtor without a number", async () => {
    const { root, settle } = await open();
    root.querySelectorAll<HTMLButtonElement>('[title="Relancer via WhatsApp"]')[1].click();
    await settle();
    expect(root.querySelector<HTMLTextAreaElement>('#reminder-text')!.value).toBe(
      'Bonjour Seydou, texte du service.',
    );
    button(root, 'Ouvrir WhatsApp').click();
    await settle();
    expect(toasts.warning).toHaveBeenCalledWith(
      'Aucun numéro de téléphone valide pour ce client',
      'Attention',
    );
    expect(opened).toEqual([]);
    expect(root.querySelector('#reminder-text')).not.toBeNull();
  });
});
