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

/** The title bar's drop-down menus (shown while the side menu is detached). */
export type BarMenuKey = 'products' | 'sales' | 'administration' | 'finances' | 'configuration';

export interface BarMenu {
  readonly kind: 'menu';
  readonly key: BarMenuKey;
  readonly label: string;
  readonly short?: string;
  readonly icon: string;
  readonly show: Visibility;
  readonly entries: readonly MenuLink[];
}

export type BarItem = BarMenu | MenuLink;

export const TITLE_BAR_MENU: readonly BarItem[] = [
  link(
    'Tableau de bord',
    absolute('/accueil'),
    { roles: ['admin', 'gestionnaire', 'comptable', 'admin1'] },
    { icon: 'dashboard', short: 'Bord' },
  ),
  link('Vente', SALE, { roles: ['vendeur', 'gestionnaire', 'admin1'] }, { icon: 'point_of_sale' }),
  {
    kind: 'menu',
    key: 'products',
    label: 'Produits',
    icon: 'inventory_2',
    show: { roles: MANAGERS },
    entries: PRODUCT_ENTRIES,
  },
  {
    kind: 'menu',
    key: 'sales',
    label: 'Ventes',
    icon: 'receipt_long',
    show: { roles: 'all' },
    entries: SALE_ENTRIES,
  },
  link('Clients', nature('clients/index'), { roles: MANAGERS }, { icon: 'groups' }),
  {
    kind: 'menu',
    key: 'administration',
    label: 'Administration',
    short: 'Admin',
    icon: 'admin_panel_settings',
    show: { roles: MANAGERS },
    entries: [
      link('Liste des comptes', nature('users/list')),
      link('Nouvel utilisateur', nature('users/new')),
      link('Mes boutiques', absolute('/boutiques'), { roles: ['admin'] }),
      link('Sauvegarder la Base', BACKUP, { roles: ['admin'] }),
    ],
  },
  {
    kind: 'menu',
    key: 'finances',
    label: 'Finances',
    icon: 'payments',
    show: { roles: ['admin', 'comptable', 'gestionnaire'] },
    entries: [
      link('Clôture Caisse & Billetage', absolute('/caisse/cloture')),
      link('Rapports & Stats', nature('rapports')),
      link('Dépenses & Frais', nature('expenses')),
      link('Balance Âgée & Débiteurs', nature('credits/debtors')),
      link('Suivi des crédits', nature('credits/list')),
      link('Journal général SYSCOHADA', nature('comptabilite/journal')),
      link('Grand Livre', nature('comptabilite/grand-livre')),
      link('Balance des comptes', nature('comptabilite/balance')),
      link('Compte de résultat', nature('comptabilite/compte-resultat')),
      link('Bilan SYSCOHADA', nature('comptabilite/bilan')),
    ],
  },
  {
    kind: 'menu',
    key: 'configuration',
    label: 'Configuration',
    short: 'Config',
    icon: 'tune',
    show: { roles: 'all' },
    entries: [
      link("Gestion de l'année", absolute('/annee'), { roles: ['admin'] }),
      link('Plan de comptes SYSCOHADA', nature('comptabilite/plan-comptable'), {
        roles: ['admin', 'comptable'],
      }),
      link('Paramètres', nature('profils')),
    ],
  },
];

/** The title-bar menus as one user sees them. */
export function visibleTitleBarMenu(
  context: MenuContext,
  menu: readonly BarItem[] = TITLE_BAR_MENU,
): BarItem[] {
  return menu
    .filter((item) => isVisible(item.show, context))
    .map((item) =>
      item.kind === 'menu'
        ? { ...item, entries: item.entries.filter((e) => isVisible(e.show, context)) }
        : item,
    );
}
