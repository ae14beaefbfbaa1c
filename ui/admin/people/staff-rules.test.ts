import {
  permissionLabels,
  roleChoices,
  staffCount,
  visibleStaff,
  initialOf,
  type UserRecord,
} from './staff-rules';

describe('permissionLabels', () => {
  it.each([
    // The owner holds everything, whatever the record says.
    ['owner', { role: 'admin', permissions: {} }, ['Accès Complet']],
    ['owner in capitals', { role: 'ADMIN' }, ['Accès Complet']],
    // A shop administrator has nothing implicitly.
    ['admin1 without permissions', { role: 'admin1', permissions: null }, [' Standard ']],
    ['seller without a permissions object', { role: 'vendeur' }, [' Standard ']],
    [
      'seller with every flag false',
      { role: 'vendeur', permissions: { can_reappro: false, can_view_ca: false } },
      [' Standard '],
    ],
    // Only a true boolean counts: "1" or "true" from a sloppy record grants nothing.
    [
      'seller with non-boolean flags',
      { role: 'vendeur', permissions: { can_reappro: 'true', can_view_margins: 1 } },
      [' Standard '],
    ],
    ['accountant without a permissions object', { role: 'comptable' }, ["Chiffre d'Affaires"]],
    [
      'accountant told no turnover',
      { role: 'comptable', permissions: { can_view_ca: false } },
      ["Chiffre d'Affaires"],
    ],
    [
      'manager with all four, in the fixed order',
      {
        role: 'gestionnaire',
        permissions: {
          can_view_margins: true,
          can_view_ca: true,
          can_change_prices: true,
          can_reappro: true,
        },
      },
      ['Réappro', 'Modif. Prix', "Chiffre d'Affaires", 'Marges & Coûts'],
    ],
    [
      'accountant with margins',
      { role: 'comptable', permissions: { can_view_margins: true } },
      ["Chiffre d'Affaires", 'Marges & Coûts'],
    ],
  ] as const)('%s', (_case, user, labels) => {
    expect(permissionLabels(user as UserRecord)).toEqual(labels);
  });
});

describe('visibleStaff', () => {
  const staff: UserRecord[] = [
    { id: 1, name: 'Moussa', role: 'admin' },
    { id: 2, name: 'Awa', role: 'admin1' },
    { id: 3, name: 'Kader', role: 'gestionnaire' },
    { id: 4, name: 'Fatou', role: 'vendeur' },
    { id: 5, name: 'Ibrahim', role: 'Admin' },
  ];
  const names = (list: UserRecord[]) => list.map((u) => u.name);

  it.each([
    ['the owner sees everyone but themselves', 'admin', '1', ['Awa', 'Kader', 'Fatou', 'Ibrahim']],
    [
      'a shop administrator sees the owner too',
      'admin1',
      '2',
      ['Moussa', 'Kader', 'Fatou', 'Ibrahim'],
    ],
    [
      'a manager never sees an owner, whatever the case of the role',
      'gestionnaire',
      '3',
      ['Awa', 'Fatou'],
    ],
    // Ids compared as text: the stored id is a string, the record's a number.
    [
      'the signed-in user is left out by id as text',
      'admin',
      '4',
      ['Moussa', 'Awa', 'Kader', 'Ibrahim'],
    ],
    [
      'without a stored id nobody is left out for being oneself',
      'admin',
      null,
      ['Moussa', 'Awa', 'Kader', 'Fatou', 'Ibrahim'],
    ],
  ] as const)('%s', (_case, role, self, expected) => {
    expect(names(visibleStaff(staff, role, self))).toEqual(expected);
  });

  it.each([
    ['an object', { data: staff }],
    ['null', null],
    ['a text', 'erreur'],
  ])('counts %s as no user', (_case, answer) => {
    expect(visibleStaff(answer, 'admin', '1')).toEqual([]);
  });
});

describe('roleChoices', () => {
  const values = (role: string | null) => roleChoices(role).map((c) => `${c.value}:${c.label}`);

  it.each([
    [
      'admin',
      [
        'vendeur:Vendeur',
        'comptable:Comptable',
        'admin1:Administrateur',
        'gestionnaire:Gestionnaire',
      ],
    ],
    ['admin1', ['vendeur:Vendeur', 'comptable:Comptable']],
    ['gestionnaire', ['vendeur:Vendeur', 'comptable:Comptable']],
    [null, ['vendeur:Vendeur', 'comptable:Comptable']],
  ] as const)('%s may give %j', (role, expected) => {
    expect(values(role)).toEqual(expected);
  });

  it('never offers the owner role', () => {
    expect(roleChoices('admin').some((c) => c.value === 'admin')).toBe(false);
  });
});

describe('row texts', () => {
  it.each([
    [0, '0 Utilisateur'],
    [1, '1 Utilisateur'],
    [2, '2 Utilisateurs'],
  ])('%i reads %s', (n, text) => {
    expect(staffCount(n)).toBe(text);
  });

  it.each([
    ['awa Traoré', 'A'],
    ['  élodie', 'É'],
    ['', 'U'],
    [null, 'U'],
  ])('the initial of %j is %s', (name, initial) => {
    expect(initialOf(name)).toBe(initial);
  });
});
