import {
  GateTexts,
  natureVerdict,
  permissionVerdict,
  sessionRoleVerdict,
  statusVerdict,
  type GateVerdict,
} from './gate-decisions';

const pass: GateVerdict = { kind: 'pass' };
const toSelection: GateVerdict = { kind: 'redirect', to: '/admin/select-boutique' };

describe('session-and-role gate', () => {
  const base = { token: 't', role: 'vendeur', shopId: '2', targetUrl: '/accueil', access: {} };
  it.each([
    [
      'no token',
      { token: null },
      { kind: 'redirect', to: '/login', message: GateTexts.sessionExpired },
    ],
    [
      'no token beats a missing role',
      { token: '', role: null, access: { roles: ['admin'] } },
      { kind: 'redirect', to: '/login', message: GateTexts.sessionExpired },
    ],
    [
      'vendeur refused users/list',
      { targetUrl: '/users/list', access: { roles: ['admin', 'gestionnaire'] } },
      { kind: 'stay', message: GateTexts.roleTooLow },
    ],
    [
      'admin1 passes a screen declared for admin only',
      { role: 'admin1', targetUrl: '/users/new', access: { roles: ['admin'] } },
      pass,
    ],
    ['no declared roles', { role: 'caissier' }, pass],
    ['admin without a shop', { role: 'admin', shopId: null }, toSelection],
    ['admin1 with an empty shop id', { role: 'admin1', shopId: '' }, toSelection],
    ['admin with the text "null"', { role: 'ADMIN', shopId: 'null' }, toSelection],
    [
      'admin with the text "undefined" is left to the nature gate',
      { role: 'admin', shopId: 'undefined' },
      pass,
    ],
    [
      'admin already heading for the selection',
      { role: 'admin', shopId: null, targetUrl: '/admin/select-boutique' },
      pass,
    ],
    ['admin heading for /home', { role: 'admin', shopId: null, targetUrl: '/home' }, pass],
    ['vendeur without a shop is left to the nature gate', { shopId: null }, pass],
    [
      'role refused before the shop redirect',
      { role: 'comptable', shopId: null, access: { roles: ['admin'] } },
      { kind: 'stay', message: GateTexts.roleTooLow },
    ],
  ] as const)('%s', (_case, change, expected) => {
    expect(sessionRoleVerdict({ ...base, ...change })).toEqual(expected);
  });
});

describe('permission-and-status gate, before asking the service', () => {
  const base = { token: 't', role: 'comptable', permissions: {}, access: {} };
  const toHome = (message: string) => ({ kind: 'redirect', to: '/accueil', message });
  it.each([
    [
      'no token',
      { token: null },
      { kind: 'redirect', to: '/login', message: GateTexts.signInFirst },
    ],
    [
      'comptable without can_view_ca opens compta-ca',
      { access: { roles: ['admin', 'comptable'], permission: 'can_view_ca' } },
      pass,
    ],
    [
      'comptable with can_view_ca false',
      { permissions: { can_view_ca: false }, access: { permission: 'can_view_ca' } },
      toHome(GateTexts.permissionMissing),
    ],
    [
      'admin1 without can_reappro',
      { role: 'admin1', access: { permission: 'can_reappro' } },
      toHome(GateTexts.permissionMissing),
    ],
    [
      'admin never refused a permission',
      { role: 'admin', permissions: { can_reappro: false }, access: { permission: 'can_reappro' } },
      pass,
    ],
    [
      'a named permission is judged alone',
      {
        role: 'vendeur',
        permissions: { can_reappro: true },
        access: { roles: ['admin'], permission: 'can_reappro' },
      },
      pass,
    ],
    [
      'roles without permission',
      { role: 'vendeur', access: { roles: ['admin', 'gestionnaire'] } },
      toHome(GateTexts.rolePermissionsMissing),
    ],
    ['roles passed', { role: 'gestionnaire', access: { roles: ['admin', 'gestionnaire'] } }, pass],
  ] as const)('%s', (_case, change, expected) => {
    expect(permissionVerdict({ ...base, ...change })).toEqual(expected);
  });
});

describe('account status', () => {
  const disabled = {
    kind: 'logout',
    title: 'Compte Désactivé',
    message: "Votre compte a été désactivé. Veuillez contacter l'administrateur.",
  };
  const blocked = {
    kind: 'logout',
    title: 'Boutique Bloquée',
    message: "Votre boutique a été bloquée. Veuillez contacter l'administrateur.",
  };
  it.each([
    ['active', { is_active: true, boutique_active: true }, pass],
    [
      'account disabled wins over a blocked shop',
      { is_active: false, boutique_active: false },
      disabled,
    ],
    ['shop blocked', { is_active: true, boutique_active: false }, blocked],
    ['fields missing', {}, pass],
    ['no answer body', null, pass],
    ['falsy but not false', { is_active: 0, boutique_active: null }, pass],
  ])('%s', (_case, answer, expected) => {
    expect(statusVerdict(answer)).toEqual(expected);
  });
});

describe('nature gate', () => {
  it.each([
    [null, '3', { kind: 'redirect', to: '/login' }],
    ['t', null, toSelection],
    ['t', '', toSelection],
    ['t', 'null', toSelection],
    ['t', 'undefined', toSelection],
    ['t', '3', pass],
  ] as const)('token %s, shop %s', (token, shopId, expected) => {
    expect(natureVerdict({ token, shopId })).toEqual(expected);
  });
});
