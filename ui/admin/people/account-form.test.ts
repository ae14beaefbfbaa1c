import { accountBody, accountFromRecord, type AccountFormValue } from './account-form';

const typed: AccountFormValue = {
  name: 'Fatou Sow',
  email: 'fatou@example.ml',
  role: 'vendeur',
  boutique_id: 3,
  password: '',
  can_reappro: true,
  can_change_prices: false,
  can_view_ca: false,
  can_view_margins: false,
};

describe('accountBody', () => {
  it.each([
    // Creating always sends the password (the form requires one).
    ['creating', false, 'Caisse-2025', { password: 'Caisse-2025' }],
    // Editing without typing one leaves the stored password alone: no key at all.
    ['editing without a password', true, '', {}],
    ['editing with a new password', true, 'Nouveau-1', { password: 'Nouveau-1' }],
  ] as const)('%s', (_case, editing, password, expected) => {
    const body = accountBody({ ...typed, password }, editing);
    expect(body).toEqual({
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
      ...expected,
    });
    expect('password' in body).toBe('password' in expected);
  });

  it('sends the four permissions as booleans even when the form holds something else', () => {
    const loose = {
      ...typed,
      can_view_ca: 'on',
      can_view_margins: null,
    } as unknown as AccountFormValue;
    expect(accountBody(loose, false).permissions).toEqual({
      can_reappro: true,
      can_change_prices: false,
      can_view_ca: false,
      can_view_margins: false,
    });
  });
});

describe('accountFromRecord', () => {
  it.each([
    // An accountant silent on the turnover reads it; told no, reads no.
    ['accountant without permissions', { role: 'comptable' }, { can_view_ca: true }],
    [
      'accountant told no turnover',
      { role: 'comptable', permissions: { can_view_ca: false } },
      { can_view_ca: false },
    ],
    ['seller without permissions', { role: 'vendeur' }, {}],
    [
      'seller with non-boolean flags',
      { role: 'vendeur', permissions: { can_reappro: 'true', can_view_margins: 1 } },
      {},
    ],
    [
      'manager with two flags',
      { role: 'gestionnaire', permissions: { can_reappro: true, can_view_margins: true } },
      { can_reappro: true, can_view_margins: true },
    ],
  ] as const)('%s', (_case, record, flags) => {
    const value = accountFromRecord({
      id: 7,
      name: 'Awa',
      email: 'awa@example.ml',
      boutique_id: 2,
      ...record,
    });
    expect(value).toEqual({
      name: 'Awa',
      email: 'awa@example.ml',
      role: record.role,
      boutique_id: 2,
      can_reappro: false,
      can_change_prices: false,
      can_view_ca: false,
      can_view_margins: false,
      ...flags,
    });
  });

  it('fills blanks for a record missing its fields', () => {
    expect(accountFromRecord({ id: 7 })).toMatchObject({
      name: '',
      email: '',
      role: '',
      boutique_id: null,
    });
  });
});
