import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { ToastrService } from 'ngx-toastr';
import { Subject, of, throwError, type Observable } from 'rxjs';

import { BusyService } from '../../core/feedback/busy.service';
import { profileOf, type Customer } from '../customer';
import { CustomersService } from '../customers.service';
import { ListClientComponent } from './list-client';

const customer = (id: number, over: Partial<Customer>): Customer => ({
  id,
  nom: `Client ${id}`,
  total_achats: 1000,
  nb_achats: 1,
  ...over,
});

const awa = customer(1, {
  nom: 'Awa Traoré',
  telephone: '70 11 22 33',
  total_dette: 15000,
  has_overdue: true,
  max_days_overdue: 40,
  nb_achats: 2,
  tier: 'VIP Or',
  tier_color: '#f59e0b',
});
const moussa = customer(2, { nom: 'Moussa Diarra', telephone: null, total_dette: 5000 });
const fresh = customer(3, { nom: 'Nouveau Venu', nb_achats: 0, total_achats: 0 });
const many = Array.from({ length: 9 }, (_, i) => customer(10 + i, {}));

describe('ListClientComponent', () => {
  const toasts = { error: vi.fn(), warning: vi.fn(), success: vi.fn() };
  let list: Customer[];
  let service: {
    getCustomers: ReturnType<typeof vi.fn>;
    getProfile: ReturnType<typeof vi.fn>;
    create: ReturnType<typeof vi.fn>;
    update: ReturnType<typeof vi.fn>;
    remove: ReturnType<typeof vi.fn>;
    getShop: ReturnType<typeof vi.fn>;
  };

  async function open() {
    localStorage.setItem('boutique_id', '4');
    TestBed.configureTestingModule({
      imports: [ListClientComponent],
      providers: [
        provideRouter([]),
        { provide: CustomersService, useValue: service },
        { provide: ToastrService, useValue: toasts },
        { provide: BusyService, useValue: { show: vi.fn(), hide: vi.fn() } },
      ],
    });
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigate').mockResolvedValue(true);
    const fixture = TestBed.createComponent(ListClientComponent);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    return { root, navigate, settle: () => fixture.whenStable() };
  }

  const button = (root: ParentNode, label: string) =>
    [...root.querySelectorAll('button')].find((b) => b.textContent?.trim().startsWith(label))!;
  const rows = (root: HTMLElement) => [...root.querySelectorAll('[data-test="customer-row"]')];
  const type = (input: HTMLInputElement, value: string) => {
    input.value = value;
    input.dispatchEvent(new Event('input'));
  };

  beforeEach(() => {
    vi.clearAllMocks();
    vi.restoreAllMocks();
    localStorage.clear();
    list = [awa, moussa, fresh, ...many];
    service = {
      getCustomers: vi.fn(() => of(list)),
      getProfile: vi.fn(() => of(profileOf({}))),
      create: vi.fn(() => of({})),
      update: vi.fn(() => of({})),
      remove: vi.fn(() => of({})),
      getShop: vi.fn(() => of({ nom: 'Boutique Plateau' })),
    };
  });

  it('shows the portfolio figures, pages by ten and returns to page 1 on a search', async () => {
    const { root, settle } = await open();
    const figure = (name: string) =>
      root.querySelector(`[data-test="${name}"]`)!.textContent!.trim();
    expect(figure('customer-count')).toBe('12');
    expect(figure('sales-volume')).toBe('11 000 FCFA');
    expect(figure('receivables')).toBe('20 000 FCFA');
    expect(figure('overdue-count')).toBe('1');
    expect(rows(root).length).toBe(10);
    button(root, 'Suivant').click();
    await settle();
    expect(rows(root).length).toBe(2);
    type(root.querySelector('input[type="search"]')!, '   ');
    await settle();
    expect(rows(root).length).toBe(10);
    type(root.querySelector('input[type="search"]')!, 'xyz');
    await settle();
    expect(root.textContent).toContain('Aucun client trouvé');
  });

  it('offers WhatsApp only with a debt and a phone, deletion only without purchases', async () => {
    const { root } = await open();
    const [a, m, f] = rows(root);
    const has = (row: Element, test: string) => row.querySelector(`[data-test="${test}"]`) !== null;
    expect([has(a, 'remind'), has(m, 'remind'), has(f, 'remind')]).toEqual([true, false, false]);
    expect([has(a, 'delete'), has(m, 'delete'), has(f, 'delete')]).toEqual([false, false, true]);
    expect(a.textContent).toContain('Retard 40j');
    expect(m.textContent).toContain('En cours');
    expect(f.textContent).toContain('À jour (0 F)');
    expect((a.querySelector('.avatar') as HTMLElement).style.background).toBe('rgb(245, 158, 11)');
  });

  it('dials the 8-digit number with 223 and the service letter, then closes', async () => {
    service.getProfile.mockReturnValue(
      of(
        profileOf({
          whatsapp_message: 'Texte du service',
          ventes: [
            {
              id: 42,
              type_paiement: 'credit',
              montant_restant: 15000,
              date_vente: '2026-10-01 10:00:00',
            },
          ],
        }),
      ),
    );
    const opened: string[] = [];
    vi.spyOn(window, 'open').mockImplementation((url) => {
      opened.push(String(url));
      return null;
    });
    const { root, settle } = await open();
    (rows(root)[0].querySelector('[data-test="remind"]') as HTMLButtonElement).click();
    await settle();
    const dialog = root.querySelector('[data-test="dunning-dialog"]')!;
    expect(dialog.textContent).toContain('#FAC-42 du 01/10/2026 (Échéance: Non spécifiée)');
    button(dialog, 'Ouvrir WhatsApp').click();
    await settle();
    expect(opened).toEqual([
      `https://wa.me/22370112233?text=${encodeURIComponent('Texte du service')}`,
    ]);
    expect(root.querySelector('[data-test="dunning-dialog"]')).toBeNull();
  });

  it('falls back to the shop letter when the profile cannot be read', async () => {
    service.getProfile.mockReturnValue(throwError(() => new Error('hors ligne')));
    const { root, settle } = await open();
    (rows(root)[0].querySelector('[data-test="remind"]') as HTMLButtonElement).click();
    await settle();
    const text = (root.querySelector('#dunning-text') as HTMLTextAreaElement).value;
    expect(text).toContain('*15 000 FCFA* auprès de *Boutique Plateau*.');
  });

  it('creates once with a key, keeps the button disabled while sending, then reloads', async () => {
    const answer = new Subject<unknown>();
    service.create.mockReturnValue(answer as Observable<unknown>);
    const { root, settle } = await open();
    button(root, 'Nouveau Client').click();
    await settle();
    const save = root.querySelector('[data-test="save-customer"]') as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    type(root.querySelector('#cf-nom')!, '   ');
    await settle();
    save.click();
    await settle();
    expect(toasts.warning).toHaveBeenCalledWith('Le nom du client est obligatoire', 'Attention');
    expect(service.create).not.toHaveBeenCalled();
    type(root.querySelector('#cf-nom')!, 'Kadiatou Sow');
    type(root.querySelector('#cf-plafond')!, '500000');
    await settle();
    save.click();
    await settle();
    expect(save.disabled).toBe(true);
    save.click();
    expect(service.create).toHaveBeenCalledTimes(1);
    const [form, key] = service.create.mock.calls[0];
    expect(form).toMatchObject({
      id: null,
      nom: 'Kadiatou Sow',
      plafond_credit: 500000,
      email: '',
    });
    expect(typeof key).toBe('string');
    answer.next({});
    answer.complete();
    await settle();
    expect(toasts.success).toHaveBeenCalledWith('Nouveau client enregistré avec succès', 'Succès');
    expect(root.querySelector('[data-test="customer-form"]')).toBeNull();
    expect(service.getCustomers).toHaveBeenCalledTimes(2);
  });

  it("keeps the edit dialog open with the service's refusal", async () => {
    service.update.mockReturnValue(
      throwError(() => ({
        status: 422,
        error: { message: 'Un client avec ce numéro existe déjà.' },
      })),
    );
    const { root, settle } = await open();
    (rows(root)[0].querySelector('[data-test="edit"]') as HTMLButtonElement).click();
    await settle();
    expect((root.querySelector('#cf-tel') as HTMLInputElement).value).toBe('70 11 22 33');
    (root.querySelector('[data-test="save-customer"]') as HTMLButtonElement).click();
    await settle();
    expect(service.update.mock.calls[0][0]).toMatchObject({ id: 1, nom: 'Awa Traoré' });
    expect(toasts.error).toHaveBeenCalledWith('Un client avec ce numéro existe déjà.', 'Erreur');
    expect(root.querySelector('[data-test="customer-form"]')).not.toBeNull();
  });

  it('opens the profile, its invoice, and the edit dialog over it', async () => {
    service.getProfile.mockReturnValue(
      of(
        profileOf({
          client: { ...awa, panier_moyen: 7500 },
          aging: { current: 5000, days30_60: 10000, over60: 0 },
          ventes: [
            {
              id: 7,
              date_vente: '2026-11-02 09:05:00',
              type_paiement: 'credit',
              montant_total: 15000,
              montant_restant: 15000,
              statut: 'validee',
            },
          ],
          paiements: [],
        }),
      ),
    );
    const { root, navigate, settle } = await open();
    (rows(root)[0].querySelector('[data-test="profile"]') as HTMLButtonElement).click();
    await settle();
    const dialog = root.querySelector('[data-test="profile-dialog"]')!;
    expect(dialog.textContent).toContain('7 500 F');
    expect(dialog.textContent).toContain('30-60j: 10 000 F');
    expect(dialog.querySelector('[data-test="profile-sale"]')!.textContent).toContain(
      '02/11/2026 09:05',
    );
    button(dialog, 'Règlements de Crédit (0)').click();
    await settle();
    expect(dialog.textContent).toContain('Aucun règlement de crédit enregistré.');
    button(dialog, 'Modifier la Fiche').click();
    await settle();
    expect(root.querySelector('[data-test="customer-form"]')).not.toBeNull();
    expect(root.querySelector('[data-test="profile-dialog"]')).not.toBeNull();
    button(root.querySelector('[data-test="customer-form"]')!, 'Annuler').click();
    await settle();
    button(dialog, 'Historique des Ventes').click();
    await settle();
    button(dialog, 'Voir').click();
    await settle();
    expect(navigate).toHaveBeenCalledWith(['/clients/facture', 7]);
    expect(root.querySelector('[data-test="profile-dialog"]')).toBeNull();
  });

  it('deletes a customer without purchases and closes even on a refusal', async () => {
    service.remove.mockReturnValue(throwError(() => ({ status: 422, error: {} })));
    const { root, settle } = await open();
    (rows(root)[2].querySelector('[data-test="delete"]') as HTMLButtonElement).click();
    await settle();
    expect(root.textContent).toContain('Êtes-vous sûr de vouloir supprimer Nouveau Venu ?');
    (root.querySelector('[data-test="confirm-delete"]') as HTMLButtonElement).click();
    await settle();
    expect(service.remove).toHaveBeenCalledWith(3);
    expect(toasts.error).toHaveBeenCalledWith('Impossible de supprimer ce client', 'Erreur');
    expect(root.querySelector('[data-test="confirm-delete"]')).toBeNull();
  });
});
