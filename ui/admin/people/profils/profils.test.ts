import { ApiEndpoints } from '../../../core/api/api-endpoints';
import {
  configureScreen,
  openScreen,
  signInAs,
  textOf,
  typeInto,
  type ScreenHarness,
} from '../people-testing';
import { Profils } from './profils';

describe('Profils', () => {
  let screen: ScreenHarness<Profils>;

  async function open(
    answer: object = { id: 4, name: 'Awa Keïta', email: 'awa@example.ml' },
  ): Promise<void> {
    signInAs('vendeur', '4', 'Annexe Tissus');
    screen = await openScreen(Profils, configureScreen());
    screen.backend.expectOne({ method: 'GET', url: `${ApiEndpoints.PROFIL}/4` }).flush(answer);
    await screen.settle();
  }

  const field = (id: string) => screen.root.querySelector(`#${id}`) as HTMLInputElement | null;
  const saveButton = () => screen.root.querySelector('button[type="submit"]') as HTMLButtonElement;

  async function save(): Promise<void> {
    (screen.root.querySelector('form') as HTMLFormElement).dispatchEvent(new Event('submit'));
    await screen.settle();
  }

  afterEach(() => screen.backend.verify());

  it('fills the form and the card from the profile and the stored session', async () => {
    await open();
    expect([
      field('profil-nom')?.value,
      field('profil-email')?.value,
      field('profil-password')?.value,
    ]).toEqual(['Awa Keïta', 'awa@example.ml', '']);
    const card = textOf(screen.root, '[data-test="profile-card"]');
    expect(card).toContain('Awa Keïta');
    expect(card).toContain('Rôle Système');
    expect(card).toContain('vendeur');
    expect(card).toContain('Annexe Tissus');
    expect(card).toContain('Actif & Vérifié');
    expect(field('profil-current-password')).toBeNull();
  });

  it('saves with an empty password sent as "" and no current password', async () => {
    await open();
    typeInto(screen.root, '#profil-nom', 'Awa Keïta Diallo');
    await save();
    const update = screen.backend.expectOne({ method: 'PUT', url: `${ApiEndpoints.PROFIL}/4` });
    expect(update.request.body).toEqual({
      email: 'awa@example.ml',
      nom: 'Awa Keïta Diallo',
      password: '',
    });
    update.flush({ message: 'Profil mis à jour avec succès' });
    await screen.settle();
    expect(screen.toasts.success).toHaveBeenCalledWith('Profil mis à jour avec succès', 'Succès');
  });

  it('asks for the current password once a new one is typed, sends both, then empties them', async () => {
    await open();
    typeInto(screen.root, '#profil-password', 'Nouveau-2026');
    await screen.settle();
    expect(textOf(screen.root, 'label[for="profil-current-password"]')).toBe('Mot de passe actuel');
    expect(saveButton().disabled).toBe(true);

    typeInto(screen.root, '#profil-current-password', 'Ancien-2025');
    await screen.settle();
    expect(saveButton().disabled).toBe(false);
    await save();
    const update = screen.backend.expectOne(`${ApiEndpoints.PROFIL}/4`);
    expect(update.request.body).toEqual({
      email: 'awa@example.ml',
      nom: 'Awa Keïta',
      password: 'Nouveau-2026',
      current_password: 'Ancien-2025',
    });
    update.flush({});
    await screen.settle();
    expect(field('profil-password')?.value).toBe('');
    expect(field('profil-current-password')).toBeNull();
  });

  it.each([
    [
      'a 7-character password',
      '#profil-password',
      'Court-7',
      ' Le mot de passe doit contenir au moins 8 caractères. ',
    ],
    [
      'an e-mail without a domain',
      '#profil-email',
      'awa@',
      ' Veuillez entrer une adresse email valide. ',
    ],
    ['an empty e-mail', '#profil-email', '', ' Veuillez entrer une adresse email valide. '],
  ])('refuses %s with its message', async (_case, selector, value, message) => {
    await open();
    typeInto(screen.root, selector, value);
    if (selector === '#profil-password')
      typeInto(screen.root, '#profil-current-password', 'Ancien-2025');
    await screen.settle();
    expect(screen.root.querySelector('.invalid')?.textContent).toBe(message);
    expect(saveButton().disabled).toBe(true);
  });

  it('keeps what was typed when the update is refused', async () => {
    await open();
    typeInto(screen.root, '#profil-password', 'Nouveau-2026');
    await screen.settle();
    typeInto(screen.root, '#profil-current-password', 'Faux-2025');
    await save();
    screen.backend
      .expectOne(`${ApiEndpoints.PROFIL}/4`)
      .flush(
        { message: 'Mot de passe actuel incorrect.' },
        { status: 422, statusText: 'Unprocessable' },
      );
    await screen.settle();
    expect(screen.toasts.error).toHaveBeenCalledWith('Erreur lors de la mise à jour', 'Erreur');
    expect(field('profil-password')?.value).toBe('Nouveau-2026');
  });

  it('says so when the profile cannot be read', async () => {
    signInAs('vendeur', '4');
    screen = await openScreen(Profils, configureScreen());
    screen.backend
      .expectOne(`${ApiEndpoints.PROFIL}/4`)
      .flush({}, { status: 500, statusText: 'Erreur' });
    await screen.settle();
    expect(screen.toasts.error).toHaveBeenCalledWith(
      'Impossible de charger les données du profil',
      'Erreur',
    );
  });

  it('shows the eight classes of the chart under their tab', async () => {
    await open();
    (
      Array.from(screen.root.querySelectorAll('[role="tab"]')).find(
        (t) => t.textContent?.trim() === 'Plan Comptable (Nomenclature)',
      ) as HTMLElement
    ).click();
    await screen.settle();
    const classes = Array.from(screen.root.querySelectorAll('[data-test="chart-class"]'));
    expect(classes.map((c) => c.querySelector('.badge')?.textContent)).toEqual([
      'Classe 1',
      'Classe 2',
      'Classe 3',
      'Classe 4',
      'Classe 5',
      'Classe 6',
      'Classe 7',
      'Classe 8',
    ]);
    expect(classes[7].querySelector('strong')?.textContent).toBe('Comptes HAO');
    expect(screen.root.querySelector('a[href="/comptabilite/plan-comptable"]')).not.toBeNull();
  });
});
