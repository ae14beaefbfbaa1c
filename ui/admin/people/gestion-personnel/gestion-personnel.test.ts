import { ApiEndpoints } from '../../../core/api/api-endpoints';
import type { UserRecord } from '../staff-rules';
import {
  configureScreen,
  openScreen,
  signInAs,
  textOf,
  type ScreenHarness,
} from '../people-testing';
import { GestionPersonnel } from './gestion-personnel';

const staff: UserRecord[] = [
  {
    id: 1,
    name: 'Moussa Diallo',
    email: 'moussa@example.ml',
    role: 'admin',
    permissions: {},
    is_active: true,
  },
  {
    id: 2,
    name: 'Kader Traoré',
    email: 'kader@example.ml',
    role: 'gestionnaire',
    permissions: { can_reappro: true },
    is_active: true,
  },
  { id: 3, name: 'Fatou Sow', email: 'fatou@example.ml', role: 'vendeur', is_active: false },
  { id: 4, name: 'awa Keïta', email: 'awa@example.ml', role: 'comptable', is_active: true },
];

describe('GestionPersonnel', () => {
  let screen: ScreenHarness<GestionPersonnel>;

  async function open(role: string, userId: string, answer: unknown = staff): Promise<void> {
    signInAs(role, userId);
    screen = await openScreen(GestionPersonnel, configureScreen());
    screen.backend.expectOne({ method: 'GET', url: ApiEndpoints.USER }).flush(answer as object);
    await screen.settle();
  }

  const rows = () =>
    Array.from(screen.root.querySelectorAll<HTMLElement>('[data-test="staff-row"]'));
  const emails = () => rows().map((r) => r.dataset['email']);
  const row = (email: string) => rows().find((r) => r.dataset['email'] === email) as HTMLElement;

  afterEach(() => screen.backend.verify());

  it.each([
    // The signed-in user never shows; ids compared as text.
    [
      'the owner',
      'admin',
      '1',
      ['kader@example.ml', 'fatou@example.ml', 'awa@example.ml'],
      '3 Utilisateurs',
    ],
    // A manager never sees the owner's account.
    ['a manager', 'gestionnaire', '2', ['fatou@example.ml', 'awa@example.ml'], '2 Utilisateurs'],
  ])(
    'lists for %s everyone they may see but themselves',
    async (_case, role, id, expected, count) => {
      await open(role, id);
      expect(emails()).toEqual(expected);
      expect(textOf(screen.root, '[data-test="staff-count"]')).toBe(count);
    },
  );

  it('shows each row with its initial, role, permissions and status', async () => {
    await open('admin', '1');
    const cells = (email: string) =>
      Array.from(row(email).querySelectorAll('td')).map((td) =>
        td.textContent?.replace(/\s+/g, ' ').trim(),
      );
    const person = (email: string) =>
      ['.avatar', 'strong', '.muted'].map((part) => textOf(row(email), `td:first-child ${part}`));
    expect(person('kader@example.ml')).toEqual(['K', 'Kader Traoré', 'kader@example.ml']);
    expect(person('awa@example.ml')).toEqual(['A', 'awa Keïta', 'awa@example.ml']);
    expect(cells('kader@example.ml').slice(1, 4)).toEqual(['gestionnaire', 'Réappro', 'Actif']);
    expect(cells('fatou@example.ml').slice(1, 4)).toEqual(['vendeur', 'Standard', 'Désactivé']);
    expect(cells('awa@example.ml')[2]).toBe("Chiffre d'Affaires");
    // A record without permissions shows the text with its blanks.
    expect(
      row('fatou@example.ml').querySelector('[data-test="permission-labels"] .badge')?.textContent,
    ).toBe(' Standard ');
    expect(textOf(row('kader@example.ml'), '[data-test="toggle"]')).toBe('Bloquer');
    expect(textOf(row('fatou@example.ml'), '[data-test="toggle"]')).toBe('Activer');
    expect(row('kader@example.ml').querySelector('a[title="Modifier"]')?.getAttribute('href')).toBe(
      '/users/new/2',
    );
  });

  it.each([
    ['admin', '1', true],
    ['admin1', '9', true],
    ['gestionnaire', '2', false],
  ])('offers "Nouveau Personnel" to %s: %s', async (role, id, offered) => {
    await open(role, id);
    const link = Array.from(screen.root.querySelectorAll('a')).find(
      (a) => a.textContent?.trim() === 'Nouveau Personnel',
    );
    expect(link?.getAttribute('href') ?? null).toBe(offered ? '/users/new' : null);
  });

  it('shows the empty list when the answer is no list, and reloads on " Rafraîchir "', async () => {
    await open('admin', '1', { data: staff });
    expect(textOf(screen.root, '.empty p')).toBe('Aucun utilisateur enregistré pour le moment.');
    expect(textOf(screen.root, '[data-test="staff-count"]')).toBe('0 Utilisateur');
    const refresh = screen.root.querySelector('.empty button') as HTMLButtonElement;
    expect(refresh.textContent).toBe(' Rafraîchir ');
    refresh.click();
    screen.backend.expectOne(ApiEndpoints.USER).flush(staff);
    await screen.settle();
    expect(rows().length).toBe(3);
  });

  it('says so when the list cannot be read', async () => {
    signInAs('admin', '1');
    screen = await openScreen(GestionPersonnel, configureScreen());
    screen.backend
      .expectOne(ApiEndpoints.USER)
      .flush({ error: 'Accès refusé' }, { status: 403, statusText: 'Forbidden' });
    await screen.settle();
    expect(screen.toasts.error).toHaveBeenCalledWith(
      'Erreur lors de la récupération des utilisateurs',
      'Erreur',
    );
  });

  it.each([
    [
      'blocks an active user from the status badge',
      'kader@example.ml',
      '[data-test="status"]',
      2,
      false,
    ],
    [
      'blocks an active user from the action button',
      'kader@example.ml',
      '[data-test="toggle"]',
      2,
      false,
    ],
    ['unblocks a blocked user', 'fatou@example.ml', '[data-test="toggle"]', 3, true],
  ] as const)(
    '%s, asking for the status wanted, and reloads',
    async (_case, email, selector, id, wanted) => {
      await open('admin', '1');
      (row(email).querySelector(selector) as HTMLButtonElement).click();
      const toggle = screen.backend.expectOne({
        method: 'POST',
        url: `${ApiEndpoints.USER}/${id}/toggle-status`,
      });
      // The wanted status, not a flip: a resent request cannot undo the first.
      expect(toggle.request.body).toEqual({ is_active: wanted });
      toggle.flush({ message: 'Compte utilisateur désactivé avec succès' });
      expect(screen.toasts.success).toHaveBeenCalledWith(
        'Compte utilisateur désactivé avec succès',
        'Succès',
      );
      screen.backend
        .expectOne(ApiEndpoints.USER)
        .flush(staff.map((u) => (u.id === id ? { ...u, is_active: !u.is_active } : u)));
      await screen.settle();
      expect(textOf(row(email), '[data-test="status"]')).toBe(wanted ? 'Actif' : 'Désactivé');
    },
  );

  it('sends one status change for two quick clicks', async () => {
    await open('admin', '1');
    const block = row('kader@example.ml').querySelector(
      '[data-test="toggle"]',
    ) as HTMLButtonElement;
    block.click();
    block.click();
    screen.backend
      .expectOne(`${ApiEndpoints.USER}/2/toggle-status`)
      .flush({ message: 'Compte utilisateur désactivé avec succès' });
    screen.backend.expectOne(ApiEndpoints.USER).flush(staff);
    await screen.settle();
  });

  it('keeps the list as it was when the toggle is refused', async () => {
    await open('admin', '1');
    (row('kader@example.ml').querySelector('[data-test="toggle"]') as HTMLButtonElement).click();
    screen.backend
      .expectOne(`${ApiEndpoints.USER}/2/toggle-status`)
      .flush({ error: 'Non' }, { status: 403, statusText: 'Forbidden' });
    await screen.settle();
    expect(screen.toasts.error).toHaveBeenCalledWith(
      'Erreur lors de la mise à jour du statut',
      'Erreur',
    );
    expect(screen.toasts.success).not.toHaveBeenCalled();
    expect(rows().length).toBe(3);
  });

  it('asks before deleting, names the account, and deletes only on confirmation', async () => {
    await open('admin', '1');
    (
      row('fatou@example.ml').querySelector('button[title="Supprimer"]') as HTMLButtonElement
    ).click();
    await screen.settle();
    const dialog = screen.root.querySelector('[role="dialog"]') as HTMLElement;
    expect(textOf(dialog, 'h2')).toBe('Supprimer le compte utilisateur ?');
    expect(dialog.querySelector('p')?.textContent).toBe(
      ' Êtes-vous sûr de vouloir supprimer définitivement le compte de Fatou Sow (fatou@example.ml) ? Cette action est irréversible. ',
    );

    // " Annuler " closes without a call.
    (
      Array.from(dialog.querySelectorAll('button')).find(
        (b) => b.textContent === ' Annuler ',
      ) as HTMLButtonElement
    ).click();
    await screen.settle();
    expect(screen.root.querySelector('[role="dialog"]')).toBeNull();
    screen.backend.expectNone({ method: 'DELETE' });

    (
      row('fatou@example.ml').querySelector('button[title="Supprimer"]') as HTMLButtonElement
    ).click();
    await screen.settle();
    (
      Array.from(screen.root.querySelectorAll('[role="dialog"] button')).find(
        (b) => b.textContent === 'Supprimer',
      ) as HTMLButtonElement
    ).click();
    screen.backend
      .expectOne({ method: 'DELETE', url: `${ApiEndpoints.USER}/3` })
      .flush({ message: 'Compte utilisateur supprimé avec succès' });
    expect(screen.toasts.success).toHaveBeenCalledWith(
      'Compte utilisateur supprimé avec succès',
      'Succès',
    );
    screen.backend.expectOne(ApiEndpoints.USER).flush(staff.filter((u) => u.id !== 3));
    await screen.settle();
    expect(emails()).toEqual(['kader@example.ml', 'awa@example.ml']);
  });

  it('says so when the delete is refused and keeps the account listed', async () => {
    await open('admin', '1');
    (
      row('fatou@example.ml').querySelector('button[title="Supprimer"]') as HTMLButtonElement
    ).click();
    await screen.settle();
    (
      Array.from(screen.root.querySelectorAll('[role="dialog"] button')).find(
        (b) => b.textContent === 'Supprimer',
      ) as HTMLButtonElement
    ).click();
    screen.backend
      .expectOne({ method: 'DELETE', url: `${ApiEndpoints.USER}/3` })
      .flush({}, { status: 404, statusText: 'Not Found' });
    await screen.settle();
    expect(screen.toasts.error).toHaveBeenCalledWith(
      'Erreur lors de la suppression du compte',
      'Erreur',
    );
    expect(emails()).toContain('fatou@example.ml');
  });
});
