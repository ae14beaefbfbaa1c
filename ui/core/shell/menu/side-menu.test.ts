import type { PermissionKey } from '../../session/roles';
import { hasPermission } from '../../session/roles';
import type { MenuContext, MenuLink } from './menu-model';
import { targetAddress } from './menu-model';
import { groupForAddress, visibleSideMenu, type SideItem } from './side-menu';

function context(
  role: string,
  nature = 'default',
  permissions: Record<string, boolean> = {},
): MenuContext {
  return { role, nature, can: (key: PermissionKey) => hasPermission(role, permissions, key) };
}

/** The side menu as an outline: "# label", "link", "[group] child, child". */

function outline(items: readonly SideItem[]): string[] {
  return items.map((item) => {
    if (item.kind === 'label') return `# ${item.label}`;
    if (item.kind === 'link') return item.label;
    return `[${item.label}] ${item.entries.map((e) => e.label).join(', ')}`;
  });
}

const SALES_ALL =
  '[Ventes] Nouvelle vente, Factures Pro-forma, Bordereaux de livraison, Historique des ventes';

const REPORTS_ALL =
  "[Rapport & Stats] Chiffre d'Affaires, Facturations, Gestion des dépenses, Gestion des crédits, Rapports journaliers, Mouvement global";

const BOOKS_ALL =
  '[Comptabilité] Journal général, Grand livre, Balance générale, Compte de résultat, Bilan comptable';

const PRODUCTS = (extra: string[] = []) =>
  `[Produits] ${['Liste des produits', ...extra, 'Nouveau produit', 'Réapprovisionnement', 'Transferts Inter-Boutiques', 'Catégories'].join(', ')}`;

describe('side menu per role', () => {
  it.each([
    [
      'admin',
      {},
      [
        '# Principal',
        'Tableau de bord',
        '# Stock & Boutique',
        PRODUCTS(),
        SALES_ALL,
        'Clients',
        '# Administration',
        '[Utilisateurs] Liste des comptes, Nouveau personnel',
        'Mes boutiques',
        '# Finance & Compta',
        REPORTS_ALL,
        BOOKS_ALL,
        '# Configuration',
        "Gestion de l'année",
        'Plan de comptes',
        'Paramètres',
        'Sauvegarde Base SQL',
      ],
    ],
    [
      // No permission implicitly, no owner-only entry.
      'admin1',
      {},
      [
        '# Principal',
        'Tableau de bord',
        'Faire une vente',
        '# Stock & Boutique',
        '[Produits] Liste des produits, Nouveau produit, Transferts Inter-Boutiques, Catégories',
        SALES_ALL,
        'Clients',
        '# Administration',
        '[Utilisateurs] Liste des comptes, Nouveau personnel',
        '# Finance & Compta',
        '[Rapport & Stats] Facturations, Gestion des dépenses, Gestion des crédits, Rapports journaliers, Mouvement global',
        BOOKS_ALL,
        '# Configuration',
        "Gestion de l'année",
        'Plan de comptes',
        'Paramètres',
        'Sauvegarde Base SQL',
      ],
    ],
    [
      'gestionnaire',
      { can_reappro: true, can_view_ca: true },
      [
        '# Principal',
        'Tableau de bord',
        'Faire une vente',
        '# Stock & Boutique',
        PRODUCTS(),
        '[Ventes] Factures Pro-forma, Bordereaux de livraison, Historique des ventes',
        'Clients',
        '# Administration',
        '[Utilisateurs] Liste des comptes, Nouveau personnel',
        '# Finance & Compta',
        "[Rapport & Stats] Chiffre d'Affaires, Facturations, Gestion des dépenses, Gestion des crédits, Rapports journaliers",
        BOOKS_ALL,
      ],
    ],
    [
      'comptable',
      {},
      [
        '# Principal',
        'Tableau de bord',
        '[Ventes] ',
        '# Finance & Compta',
        "[Rapport & Stats] Chiffre d'Affaires, Facturations, Mouvement global",
        BOOKS_ALL,
      ],
    ],
    [
      'vendeur',
      {},
      [
        '# Principal',
        'Faire une vente',
        '# Stock & Boutique',
        '[Ventes] Nouvelle vente, Factures Pro-forma, Bordereaux de livraison',
        '# Finance & Compta',
        '[Rapport & Stats] Facturations',
        '[Comptabilité] ',
      ],
    ],
  ])('%s with %j', (role, permissions, expected) => {
    expect(outline(visibleSideMenu(context(role, 'default', permissions)))).toEqual(expected);
  });

  it.each([
    ['vendeur', { can_view_ca: true }, true],
    ['comptable', { can_view_ca: false }, false],
    ['ADMIN', {}, true],
  ])('a %s with %j sees the turnover: %s', (role, permissions, shown) => {
    const reports = visibleSideMenu(context(role, 'default', permissions)).find(
      (i) => i.label === 'Rapport & Stats',
    );
    expect(
      reports?.kind === 'group' && reports.entries.some((e) => e.label === "Chiffre d'Affaires"),
    ).toBe(shown);
  });

  it.each([
    ['carburant', ['Gestion des pompes'], '/carburant/produits/list'],
    ['alimentation', ['Alertes Expiration'], '/alimentation/produits/list'],
    ['default', [], '/produits/list'],
  ])(
    'a %s shop shows its own product entries and links under its slug',
    (slug, extra, listAddress) => {
      const items = visibleSideMenu(context('admin', slug));
      expect(outline(items)).toContain(PRODUCTS(extra));
      const products = items.find((i) => i.kind === 'group' && i.key === 'products');
      const list = (products as unknown as { entries: MenuLink[] }).entries[0];
      expect(targetAddress(list.target, slug)).toBe(listAddress);
    },
  );

  it.each([
    ['/produits/list', 'products'],
    ['/carburant/produits/reappro', 'products'],
    ['/ventes/historique', 'sales'],
    ['/users/list', 'users'],
    ['/comptabilite/journal', 'accounting'],
    ['/expenses/dashboard', 'accounting'],
    ['/credits/list', 'accounting'],
    ['/accueil', null],
  ])('the address %s opens the group %s', (address, group) => {
    expect(groupForAddress(address)).toBe(group);
  });
});
