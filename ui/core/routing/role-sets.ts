/**
 * Who may enter a screen, in the sets the route tables share. ("admin" in a
 * list lets "admin1" in too.)
 */
export const RoleSets = {
  /** Every role. */
  all: ['admin', 'admin1', 'gestionnaire', 'comptable', 'vendeur'],
  /** The roles with a home screen and a profile. */
  home: ['admin', 'gestionnaire', 'vendeur', 'comptable'],
  /** Who changes the catalogue. */
  stock: ['admin', 'admin1', 'gestionnaire'],
  /** Who sells. */
  sellers: ['admin', 'admin1', 'gestionnaire', 'vendeur'],
  /** Who reads the books. */
  books: ['admin', 'admin1', 'comptable', 'gestionnaire'],
  managers: ['admin', 'gestionnaire'],
  owner: ['admin'],
} as const satisfies Record<string, readonly string[]>;
