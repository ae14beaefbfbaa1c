import type { ShopWithManager } from './shop-admin.service';
import type { ShopFormValue } from './shop-form-values';

/** The manager's fields of the initialisation form. */
export interface ManagerFields {
  readonly name: string;
  readonly email: string;
  readonly password: string;
}

/**
 * The shop and its manager as the service creates them together: the
 * manager's e-mail is the shop's contact e-mail, and the shop's phone the
 * manager's.
 */
export function initialisationBody(shop: ShopFormValue, manager: ManagerFields): ShopWithManager {
  return {
    boutique: { ...shop, email: manager.email },
    manager: {
      name: manager.name,
      email: manager.email,
      password: manager.password,
      telephone: shop.telephone,
    },
  };
}
