import type { PermissionKey } from '../../session/roles';
import { hasPermission } from '../../session/roles';
import type { MenuContext } from './menu-model';
import { visibleTitleBarMenu, type BarItem } from './title-bar-menu';

function context(
  role: string,
  nature = 'default',
  permissions: Record<string, boolean> = {},
): MenuContext {
  return { role, nature, can: (key: PermissionKey) => hasPermission(role, permissions, key) };
}

function bar(items: readonly BarItem[]): string[] {
  return items.map((item) =>
    item.kind === 'link'
      ? item.label
      : `[${item.label}] ${item.entries.map((e) => e.label).join(', ')}`,
  );
}

const SALES_ALL =
  '[Ventes] Nouvelle vente, Factures Pro-forma, Bordereaux de livraison, Historique des ventes';

describe('title-bar menus per role', () => {
  it.each([
    [
      'admin',
      [
        'Tableau de bord',
        '[Produits] Liste des produits, Nouveau produit, Réapprovisionnement, Transferts Inter-Boutiques, Catégories',
        SALES_ALL,
        'Clients',
        '[Administration] Liste des comptes, Nouvel utilisateur, Mes boutiques, Sauvegarder la Base',
        '[Finances] Clôture Caisse & Billetage, Rapports & Stats, Dépenses & Frais, Balance Âgée & Débiteurs, Suivi des crédits, Journal général SYSCOHADA, Grand Livre, Balance des comptes, Compte de résultat, Bilan SYSCOHADA',
        "[Configuration] Gestion de l'année, Plan de comptes SYSCOHADA, Paramètres",
      ],
    ],
    [
      'admin1',
      [
        'Tableau de bord',
        'Vente',
        '[Produits] Liste des produits, Nouveau produit, Transferts Inter-Boutiques, Catégories',
        SALES_ALL,
        'Clients',
        '[Administration] Liste des comptes, Nouvel utilisateur',
        '[Configuration] Paramètres',
      ],
    ],
    [
      'comptable',
      [
        'Tableau de bord',
        '[Ventes] ',
        expect.stringMatching(/^\[Finances\]/),
        '[Configuration] Plan de comptes SYSCOHADA, Paramètres',
      ],
    ],
    [
      'vendeur',
      [
        'Vente',
        '[Ventes] Nouvelle vente, Factures Pro-forma, Bordereaux de livraison',
        '[Configuration] Paramètres',
      ],
    ],
  ])('%s', (role, expected) => {
    expect(bar(visibleTitleBarMenu(context(role)))).toEqual(expected);
  });
});
