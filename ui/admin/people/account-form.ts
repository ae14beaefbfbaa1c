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

/** The body of POST /register: the whole account. */
export interface AccountBody {
  readonly name: string;
  readonly email: string;
  readonly role: string;
  readonly boutique_id: string | number | null;
  readonly permissions: Readonly<Record<PermissionKey, boolean>>;
  readonly password: string;
}

/** The body of PUT /user/{id}: only what was changed; the service keeps the rest. */
export type AccountChanges = Partial<Omit<AccountBody, 'permissions'>> & {
  readonly permissions?: Readonly<Partial<Record<PermissionKey, boolean>>>;
};

/** The account as loaded into the form, before any typing. */
export type LoadedAccount = Omit<AccountFormValue, 'password'>;

/** The smallest password a new account may get. */
export const ACCOUNT_PASSWORD_MIN = 6;

const FIELDS = ['name', 'email', 'role'] as const;

/** A new account: every field, the four permissions as booleans, and its password. */
export function accountBody(value: AccountFormValue): AccountBody {
  const permissions = Object.fromEntries(
    PERMISSION_KEYS.map((key) => [key, value[key] === true]),
  ) as Record<PermissionKey, boolean>;
  return {
    name: value.name,
    email: value.email,
    role: value.role,
    boutique_id: value.boutique_id,
    permissions,
    password: value.password,
  };
}

/**
 * An edited account: the fields and permissions that differ from what was
 * loaded, and the password when one was typed. Sending back what was merely
 * loaded would undo what another administrator changed in between.
 */
export function accountChanges(loaded: LoadedAccount, value: AccountFormValue): AccountChanges {
  const changes: Record<string, unknown> = {};
  for (const field of FIELDS) {
    if (value[field] !== loaded[field]) changes[field] = value[field];
  }
  if (String(value.boutique_id ?? '') !== String(loaded.boutique_id ?? '')) {
    changes['boutique_id'] = value.boutique_id;
  }
  const permissions = Object.fromEntries(
    PERMISSION_KEYS.filter((key) => (value[key] === true) !== loaded[key]).map((key) => [
      key,
      value[key] === true,
    ]),
  );
  if (Object.keys(permissions).length > 0) changes['permissions'] = permissions;
  if (value.password !== '') changes['password'] = value.password;
  return changes as AccountChanges;
}

/**
 * The form filled from a stored account: the permissions as booleans, an
 * accountant whose record is silent on the turnover reading it.
 */
export function accountFromRecord(user: UserRecord): LoadedAccount {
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
