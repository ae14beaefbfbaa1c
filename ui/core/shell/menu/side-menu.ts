import {
  BACKUP,
  SALE,
  absolute,
  isVisible,
  link,
  nature,
  type MenuContext,
  type MenuLink,
  type Visibility,
} from './menu-model';
import { MANAGERS, PRODUCT_ENTRIES, SALE_ENTRIES } from './shared-entries';

/** The side menu's groups, at most one open at a time. */
export type SideGroupKey = 'products' | 'sales' | 'users' | 'reports' | 'accounting';

export interface SideLabel {
  readonly kind: 'label';
  readonly label: string;
  readonly show: Visibility;
}

export interface SideGroup {
  readonly kind: 'group';
  readonly key: SideGroupKey;
  readonly label: string;
  readonly icon: string;
  readonly show: Visibility;
  readonly entries: readonly MenuLink[];
}

export type SideItem = SideLabel | SideGroup | MenuLink;

const FIVE = ['admin', 'admin1', 'gestionnaire', 'comptable', 'vendeur'];
const BOOKS = ['admin', 'admin1', 'comptable', 'gestionnaire'];
const ADMINS = ['admin', 'admin1'];

const label = (text: string, roles: Visibility['roles']): SideLabel => ({
  kind: 'label',
  label: text,
  show: { roles },
});

/** The side menu, top to bottom. Entries of a group show only inside it. */
export const SIDE_MENU: readonly SideItem[] = [
  label('Principal', 'all'),
  link(
    'Tableau de bord',
    absolute('/accueil'),
    { roles: ['admin', 'gestionnaire', 'comptable', 'admin1'] },
    { icon: 'dashboard' },
  ),
  link(
    'Faire une vente',
    SALE,
    { roles: ['vendeur', 'gestionnaire', 'admin1'] },
    { icon: 'point_of_sale', badge: 'Rapide' },
  ),

  label('Stock & Boutique', ['admin', 'gestionnaire', 'vendeur', 'admin1']),
  {
    kind: 'group',
    key: 'products',
    label: 'Produits',
    icon: 'inventory_2',
    show: { roles: MANAGERS },
    entries: PRODUCT_ENTRIES,
  },
  {
    kind: 'group',
    key: 'sales',
    label: 'Ventes',
    icon: 'receipt_long',
    show: { roles: 'all' },
    entries: SALE_ENTRIES,
  },
  link('Clients', nature('clients/index'), { roles: MANAGERS }, { icon: 'groups' }),

  label('Administration', MANAGERS),
  {
    kind: 'group',
    key: 'users',
    label: 'Utilisateurs',
    icon: 'manage_accounts',
    show: { roles: MANAGERS },
    entries: [
      link('Liste des comptes', nature('users/list')),
      link('Nouveau personnel', nature('users/new')),
    ],
  },
  link('Mes boutiques', absolute('/boutiques'), { roles: ['admin'] }, { icon: 'storefront' }),

  label('Finance & Compta', FIVE),
  {
    kind: 'group',
    key: 'reports',
    label: 'Rapport & Stats',
    icon: 'insights',
    show: { roles: FIVE },
    entries: [
      link("Chiffre d'Affaires", nature('comptabilite/compta-ca'), { permission: 'can_view_ca' }),
      link('Facturations', nature('comptabilite/compta-facture'), { roles: FIVE }),
      link('Gestion des dépenses', nature('expenses/dashboard'), { roles: MANAGERS }),
      link('Gestion des crédits', nature('credits/list'), { roles: MANAGERS }),
      link('Rapports journaliers', nature('rapports'), { roles: MANAGERS }),
      link('Mouvement global', nature('comptabilite/compta-inventaire'), {
        roles: ['admin', 'admin1', 'comptable'],
      }),
    ],
  },
  {
    kind: 'group',
    key: 'accounting',
    label: 'Comptabilité',
    icon: 'account_balance',
    show: { roles: FIVE },
    entries: [
      link('Journal général', nature('comptabilite/journal'), { roles: BOOKS }),
      link('Grand livre', nature('comptabilite/grand-livre'), { roles: BOOKS }),
      link('Balance générale', nature('comptabilite/balance'), { roles: BOOKS }),
      link('Compte de résultat', nature('comptabilite/compte-resultat'), { roles: BOOKS }),
      link('Bilan comptable', nature('comptabilite/bilan'), { roles: BOOKS }),
    ],
  },

  label('Configuration', ADMINS),
  link("Gestion de l'année", absolute('/annee'), { roles: ADMINS }, { icon: 'event' }),
  link(
    'Plan de comptes',
    nature('comptabilite/plan-comptable'),
    { roles: ADMINS },
    { icon: 'list_alt' },
  ),
  link('Paramètres', nature('profils'), { roles: ADMINS }, { icon: 'settings' }),
  link('Sauvegarde Base SQL', BACKUP, { roles: ADMINS }, { icon: 'backup' }),
];

/**
 * The side menu as one user sees it. A group or label shows to its roles
 * even when none of its entries does.
 */
export function visibleSideMenu(
  context: MenuContext,
  menu: readonly SideItem[] = SIDE_MENU,
): SideItem[] {
  return menu
    .filter((item) => isVisible(item.show, context))
    .map((item) =>
      item.kind === 'group'
        ? { ...item, entries: item.entries.filter((e) => isVisible(e.show, context)) }
        : item,
    );
}

/** The group an address belongs to, opened at start and after each navigation. */
export function groupForAddress(address: string): SideGroupKey | null {
  if (address.includes('/produits/')) return 'products';
  if (address.includes('/ventes/')) return 'sales';
  if (address.includes('/users/')) return 'users';
  if (['/comptabilite/', '/expenses/', '/credits/'].some((part) => address.includes(part)))
    return 'accounting';
  return null;
}
