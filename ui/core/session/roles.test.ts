import { hasPermission, hasRole, parsePermissions, roleLabel } from './roles';

describe('hasRole', () => {
  it.each([
    ['admin', [], true],
    ['ADMIN1', ['vendeur'], true],
    ['admin1', ['admin'], true],
    ['vendeur', ['admin', 'gestionnaire'], false],
    ['vendeur', ['admin', 'Vendeur'], true],
    ['Comptable', ['comptable'], true],
    ['gestionnaire', [], false],
    [null, ['admin', 'vendeur'], false],
    ['', ['admin'], false],
    ['caissier', ['admin', 'vendeur'], false],
  ] as const)('role %s against %j → %s', (role, roles, expected) => {
    expect(hasRole(role, roles)).toBe(expected);
  });
});

describe('hasPermission', () => {
  it.each([
    ['admin with nothing stored', 'admin', {}, 'can_reappro', true],
    ['admin even when refused', 'Admin', { can_reappro: false }, 'can_reappro', true],
    ['super_admin', 'super_admin', {}, 'can_view_margins', true],
    ['admin1 gets nothing implicitly', 'admin1', {}, 'can_reappro', false],
    ['admin1 with the key', 'admin1', { can_reappro: true }, 'can_reappro', true],
    ['comptable without can_view_ca', 'comptable', {}, 'can_view_ca', true],
    ['comptable with can_view_ca false', 'comptable', { can_view_ca: false }, 'can_view_ca', false],
    ['comptable: the exception is only can_view_ca', 'comptable', {}, 'can_view_margins', false],
    ['vendeur without can_view_ca', 'vendeur', {}, 'can_view_ca', false],
    ['gestionnaire granted', 'gestionnaire', { can_view_margins: true }, 'can_view_margins', true],
    [
      'a truthy non-boolean is not a grant',
      'vendeur',
      { can_reappro: 'true' },
      'can_reappro',
      false,
    ],
    ['no role', null, { can_reappro: true }, 'can_reappro', true],
  ] as const)('%s', (_case, role, permissions, key, expected) => {
    expect(hasPermission(role, permissions, key)).toBe(expected);
  });
});

describe('parsePermissions', () => {
  it.each([
    [null, {}],
    ['{"can_view_ca":true}', { can_view_ca: true }],
    ['not json', {}],
    ['[1,2]', {}],
    ['null', {}],
    ['"text"', {}],
  ])('%s → %j', (raw, expected) => {
    expect(parsePermissions(raw)).toEqual(expected);
  });
});

describe('roleLabel', () => {
  it.each([
    ['admin', 'Administrateur'],
    ['admin1', 'Administrateur'],
    ['GESTIONNAIRE', 'Gestionnaire'],
    ['comptable', 'Comptable'],
    ['vendeur', 'Vendeur'],
    ['caissier', 'Utilisateur'],
    [null, 'Utilisateur'],
  ])('%s → %s', (role, label) => {
    expect(roleLabel(role)).toBe(label);
  });
});
