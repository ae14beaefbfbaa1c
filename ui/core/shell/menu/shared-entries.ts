import { SALE, link, nature, type MenuLink } from './menu-model';

/** Roles that manage a shop, and roles that sell in it. */
export const MANAGERS = ['admin', 'gestionnaire', 'admin1'];
export const SELLING = ['admin', 'vendeur', 'gestionnaire', 'admin1'];

/** The product entries, the same in the side menu and the title-bar menu. */
export const PRODUCT_ENTRIES: readonly MenuLink[] = [
  link('Liste des produits', nature('produits/list')),
  link('Gestion des pompes', nature('gestion-pompes'), { nature: 'carburant' }),
  link('Alertes Expiration', nature('alertes-expiration'), { nature: 'alimentation' }),
  link('Nouveau produit', nature('produits/new')),
  link('Réapprovisionnement', nature('produits/reappro'), { permission: 'can_reappro' }),
  link('Transferts Inter-Boutiques', nature('produits/transferts')),
  link('Catégories', nature('produits/categories')),
];

/** The sale entries, the same in both menus. */
export const SALE_ENTRIES: readonly MenuLink[] = [
  link('Nouvelle vente', SALE, { roles: ['vendeur', 'admin', 'admin1'] }),
  link('Factures Pro-forma', nature('ventes/proformas'), { roles: SELLING }),
  link('Bordereaux de livraison', nature('ventes/bordereaux'), { roles: SELLING }),
  link('Historique des ventes', nature('ventes/historique'), { roles: MANAGERS }),
];
