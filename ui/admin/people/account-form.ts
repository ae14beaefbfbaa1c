import type { PermissionKey } from '../../core/session/roles';
import { PERMISSION_KEYS, type UserRecord } from './staff-rules';

/** What the account form holds. */
export interface AccountFormValue {
  readonly name: string;
  readonly email: string;
  readonly role: string;
  readonly boutique_id: string | number | null;
  readonly password: string;
  readonly can_reappro: boolean;
  readonly can_change_prices: boolean;
  readonly can_view_ca: boolean;
  readonly can_view_margins: boolean;
}

/** The body of POST /register and PUT /user/{id}. */
export interface AccountBody {
  readonly name: string;
  readonly email: string;
  readonly role: string;
  readonly boutique_id: string | number | null;
  readonly permissions: Readonly<Record<PermissionKey, boolean>>;
  readonly password?: string;
}

/** The smallest password a new account may get. */
export const ACCOUNT_PASSWORD_MIN = 6;

/**
 * The body the form sends: every field, the four permissions as booleans,
 * and the password when creating or when one was typed (an edit without a
 * password leaves it as it is).
 */
export function accountBody(value: AccountFormValue, editing: boolean): AccountBody {
  const permissions = Object.fromEntries(
    PERMISSION_KEYS.map((key) => [key, value[key] === true]),
  ) as Record<PermissionKey, boolean>;
  const body: AccountBody = {
    name: value.name,
    email: value.email,
    role: value.role,
    boutique_id: value.boutique_id,
    permissions,
  };
  return !editing || value.password !== '' ? { ...body, password: value.password } : body;
}

/**
 * The form filled from a stored account: the permissions as booleans, an
 * accountant whose record is silent on the turnover reading it.
 */
export function accountFromRecord(user: UserRecord): Omit<AccountFormValue, 'password'> {
  const held = user.permissions ?? {};
  const role = user.role ?? '';
  const flag = (key: PermissionKey): boolean =>
    key in held
      ? held[key] === true
      : key === 'can_view_ca' && role.trim().toLowerCase() === 'comptable';
  return {
    name: user.name ?? '',
    email: user.email ?? '',
    role,
    boutique_id: user.boutique_id ?? null,
    can_reappro: flag('can_reappro'),
    can_change_prices: flag('can_change_prices'),
    can_view_ca: flag('can_view_ca'),
    can_view_margins: flag('can_view_margins'),
  };
}
