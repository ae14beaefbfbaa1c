import { TestBed } from '@angular/core/testing';
import { ActivatedRoute, Router, convertToParamMap } from '@angular/router';

import { ApiEndpoints } from '../../../core/api/api-endpoints';
import {
  choose,
  configureScreen,
  openScreen,
  signInAs,
  textOf,
  typeInto,
  type ScreenHarness,
} from '../people-testing';
import { UserCreate } from './user-create';

const shops = [
  { id: 3, nom: 'Boutique Centrale' },
  { id: 5, nom: 'Annexe Tissus' },
];

describe('UserCreate', () => {
  let screen: ScreenHarness<UserCreate>;

  async function open(role: string, id: string | null = null): Promise<void> {
    signInAs(role);
    const toasts = configureScreen([
      {
        provide: ActivatedRoute,
        useValue: { snapshot: { paramMap: convertToParamMap(id === null ? {} : { id }) } },
      },
    ]);
    screen = await openScreen(UserCreate, toasts);
    screen.backend.expectOne({ method: 'GET', url: ApiEndpoints.BOUTIQUES }).flush(shops);
    await screen.settle();
  }

  const submitButton = () =>
    screen.root.querySelector('button[type="submit"]') as HTMLButtonElement;
  const optionLabels = (selector: string) =>
    Array.from((screen.root.querySelector(selector) as HTMLSelectElement).options).map((o) =>
      o.textContent?.trim(),
    );
  const box = (key: string) =>
    screen.root.querySelector(`[data-permission="${key}"]`) as HTMLInputElement | null;

  async function fillNewAccount(password: string): Promise<void> {
    typeInto(screen.root, '#user-name', 'Fatou Sow');
    typeInto(screen.root, '#user-email', 'fatou@example.ml');
    choose(screen.root, '#user-boutique', '3');
    typeInto(screen.root, '#user-password', password);
    await screen.settle();
  }

  async function submit(): Promise<void> {
    (screen.root.querySelector('form') as HTMLFormElement).dispatchEvent(new Event('submit'));
    await screen.settle();
  }

  afterEach(() => screen.backend.verify());

  it('offers the owner four roles and the permission boxes', async () => {
    await open('admin');
    expect(optionLabels('#user-role')).toEqual([
      'Vendeur',
      'Comptable',
      'Administrateur',
      'Gestionnaire',
    ]);
    expect((screen.root.querySelector('#user-role') as HTMLSelectElement).value).toBe('vendeur');
    expect(optionLabels('#user-boutique')).toEqual([
      'Choisir une boutique',
      'Boutique Centrale',
      'Annexe Tissus',
    ]);
    expect(textOf(screen.root, '.permissions h2')).toBe('Autorisations & Privilèges Délégués');
    expect(
      Array.from(screen.root.querySelectorAll('.check strong')).map((s) => s.textContent),
    ).toEqual([
      'Réapprovisionnement',
      'Modification des Prix',
      "Chiffre d'Affaires",
      'Marges & Bénéfices',
    ]);
    expect(textOf(screen.root, 'aside .roles')).toBe(
      'Admin: Accès totalGestionnaire: Ventes & StockComptable: Finances & Grand Livre',
    );
  });

  it.each(['gestionnaire', 'admin1'])(
    'offers %s only sellers and accountants, without permission boxes',
    async (role) => {
      await open(role);
      expect(optionLabels('#user-role')).toEqual(['Vendeur', 'Comptable']);
      expect(screen.root.querySelector('.permissions')).toBeNull();
      expect(textOf(screen.root, 'aside .roles')).toBe(
        'Vendeur: Caisse & CatalogueComptable: Finances & Grand Livre',
      );
    },
  );

  it.each([
    ['5 characters', 'Cai25', true],
    ['6 characters', 'Cai256', false],
  ])(
    'with a password of %s the submit button is disabled: %s',
    async (_case, password, disabled) => {
      await open('admin');
      await fillNewAccount(password);
      expect(submitButton().disabled).toBe(disabled);
      expect(screen.root.querySelector('.invalid') === null).toBe(!disabled);
      if (disabled)
        expect(textOf(screen.root, '.invalid')).toBe(
          'Le mot de passe doit contenir au moins 6 caractères.',
        );
    },
  );

  it('ticks the turnover when "Comptable" is chosen and leaves it ticked when another role follows', async () => {
    await open('admin');
    expect(box('can_view_ca')?.checked).toBe(false);
    choose(screen.root, '#user-role', 'comptable');
    await screen.settle();
    expect(box('can_view_ca')?.checked).toBe(true);
    choose(screen.root, '#user-role', 'vendeur');
    await screen.settle();
    expect(box('can_view_ca')?.checked).toBe(true);
  });

  it('creates the account with its permissions and goes back to the list', async () => {
    await open('admin');
    await fillNewAccount('Caisse-2025');
    box('can_reappro')?.click();
    await screen.settle();
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigateByUrl').mockResolvedValue(true);
    await submit();
    const create = screen.backend.expectOne({ method: 'POST', url: ApiEndpoints.REGISTER });
    expect(create.request.body).toEqual({
      name: 'Fatou Sow',
      email: 'fatou@example.ml',
      role: 'vendeur',
      boutique_id: 3,
      permissions: {
        can_reappro: true,
        can_change_prices: false,
        can_view_ca: false,
        can_view_margins: false,
      },
      password: 'Caisse-2025',
    });
    create.flush(
      { message: 'Utilisateur créé avec succès' },
      { status: 201, statusText: 'Created' },
    );
    await screen.settle();
    expect(screen.toasts.success).toHaveBeenCalledWith('Utilisateur créé avec succès', 'Succès');
    expect(navigate).toHaveBeenCalledWith('/users/list');
  });

  it('keeps what was typed when the creation is refused', async () => {
    await open('admin');
    await fillNewAccount('Caisse-2025');
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigateByUrl');
    await submit();
    screen.backend.expectOne(ApiEndpoints.REGISTER).flush(
      {
        message: 'Données invalides',
        errors: { email: ['Cette adresse e-mail est déjà utilisée.'] },
      },
      { status: 422, statusText: 'Unprocessable' },
    );
    await screen.settle();
    expect(screen.toasts.error).toHaveBeenCalledWith("Erreur lors de l'enregistrement", 'Erreur');
    expect(navigate).not.toHaveBeenCalled();
    expect((screen.root.querySelector('#user-email') as HTMLInputElement).value).toBe(
      'fatou@example.ml',
    );
    expect(submitButton().disabled).toBe(false);
  });

  describe('editing', () => {
    async function openOn(record: object): Promise<void> {
      await open('admin', '7');
      screen.backend
        .expectOne({ method: 'GET', url: `${ApiEndpoints.USER}/7` })
        .flush({ id: 7, ...record });
      await screen.settle();
    }

    const awa = {
      name: 'Awa Keïta',
      email: 'awa@example.ml',
      role: 'comptable',
      boutique_id: '5',
      permissions: { can_view_margins: true },
    };

    it('fills the form from the record and sends only what changed, without a password when none was typed', async () => {
      await openOn(awa);
      expect(textOf(screen.root, 'h1')).toBe('Modifier le Compte');
      expect(textOf(screen.root, 'label[for="user-password"]')).toBe(
        'Mot de passe (Laisser vide pour ne pas modifier)',
      );
      expect(
        (
          screen.root.querySelector('#user-boutique') as HTMLSelectElement
        ).selectedOptions[0].textContent?.trim(),
      ).toBe('Annexe Tissus');
      // An accountant's record silent on the turnover reads it.
      expect([
        box('can_view_ca')?.checked,
        box('can_view_margins')?.checked,
        box('can_reappro')?.checked,
      ]).toEqual([true, true, false]);
      expect(submitButton().disabled).toBe(false);
      expect(textOf(screen.root, 'button[type="submit"]')).toBe('Sauvegarder les modifications');

      typeInto(screen.root, '#user-name', 'Awa Keïta Diallo');
      box('can_reappro')?.click();
      await submit();
      const update = screen.backend.expectOne({ method: 'PUT', url: `${ApiEndpoints.USER}/7` });
      // Only what was changed: the rest, merely loaded, stays as the service has it now.
      expect(update.request.body).toEqual({
        name: 'Awa Keïta Diallo',
        permissions: { can_reappro: true },
      });
      update.flush({ message: 'Compte et permissions mis à jour' });
      await screen.settle();
      expect(screen.toasts.success).toHaveBeenCalledWith(
        'Compte et permissions mis à jour',
        'Succès',
      );
    });

    it("keeps an accountant's refused turnover as loaded: filling the form is not choosing the role", async () => {
      await openOn({ ...awa, permissions: { can_view_ca: false } });
      expect(box('can_view_ca')?.checked).toBe(false);
    });

    it('sends a typed password, and lets a short one through as the service decides', async () => {
      await openOn(awa);
      typeInto(screen.root, '#user-password', 'abc');
      await screen.settle();
      expect(submitButton().disabled).toBe(false);
      await submit();
      const update = screen.backend.expectOne(`${ApiEndpoints.USER}/7`);
      expect(update.request.body.password).toBe('abc');
      update.flush({});
    });

    it('goes back to the list when the account cannot be read', async () => {
      await open('admin', '404');
      const navigate = vi.spyOn(TestBed.inject(Router), 'navigateByUrl').mockResolvedValue(true);
      screen.backend
        .expectOne(`${ApiEndpoints.USER}/404`)
        .flush({ error: 'Introuvable' }, { status: 404, statusText: 'Not Found' });
      await screen.settle();
      expect(screen.toasts.error).toHaveBeenCalledWith('Utilisateur non trouvé', 'Erreur');
      expect(navigate).toHaveBeenCalledWith('/users/list');
    });
  });
});
