import {
  accountBody,
  accountChanges,
  accountFromRecord,
  type AccountFormValue,
  type LoadedAccount,
} from './account-form';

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
  it('sends the whole new account with its password', () => {
    expect(accountBody({ ...typed, password: 'Caisse-2025' })).toEqual({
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
  });

  it('sends the four permissions as booleans even when the form holds something else', () => {
    const loose = {
      ...typed,
      can_view_ca: 'on',
      can_view_margins: null,
    } as unknown as AccountFormValue;
    expect(accountBody(loose).permissions).toEqual({
      can_reappro: true,
      can_change_prices: false,
      can_view_ca: false,
      can_view_margins: false,
    });
  });
});

describe('accountChanges', () => {
  const asLoaded: LoadedAccount = {
    name: 'Fatou Sow',
    email: 'fatou@example.ml',
    role: 'vendeur',
    boutique_id: '3',
    can_reappro: true,
    can_change_prices: false,
    can_view_ca: false,
    can_view_margins: false,
  };

  it.each([
    // Untouched, even with the shop id read as text and held as a number: nothing to send.
    ['nothing changed', {}, {}],
    // Editing without typing a password leaves the stored one alone: no key at all.
    ['a new name only', { name: 'Fatou Sow Diallo' }, { name: 'Fatou Sow Diallo' }],
    ['a typed password', { password: 'Nouveau-1' }, { password: 'Nouveau-1' }],
    ['another shop', { boutique_id: 5 }, { boutique_id: 5 }],
    [
      'a role and the permission it ticks',
      { role: 'comptable', can_view_ca: true },
      { role: 'comptable', permissions: { can_view_ca: true } },
    ],
    [
      'one permission taken back, the others untouched',
      { can_reappro: false },
      { permissions: { can_reappro: false } },
    ],
  ] as const)('%s', (_case, edits, expected) => {
    expect(accountChanges(asLoaded, { ...typed, boutique_id: 3, ...edits })).toEqual(expected);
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
