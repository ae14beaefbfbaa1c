/** The five roles a user can hold. */
export type Role = 'admin' | 'admin1' | 'gestionnaire' | 'comptable' | 'vendeur';

/** The four delegable permissions. */
export type PermissionKey =
  'can_reappro' | 'can_change_prices' | 'can_view_ca' | 'can_view_margins';

/** Permission key to granted flag, as the backend sends it. */
export type Permissions = Readonly<Record<string, unknown>>;

function normalise(role: string | null | undefined): string {
  return (role ?? '').trim().toLowerCase();
}

/** A plain object (not an array, not null), the only shape a permissions value may take. */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/** Reads a stored permissions value; anything unreadable or not an object is empty. */
export function parsePermissions(raw: string | null): Permissions {
  if (raw === null) return {};
  try {
    const value: unknown = JSON.parse(raw);
    return isPlainObject(value) ? value : {};
  } catch {
    return {};
  }
}

/**
 * Role check: both administrator roles pass every list; any other role
 * passes when listed. Without a role nothing passes.
 */
export function hasRole(role: string | null | undefined, roles: readonly string[]): boolean {
  const own = normalise(role);
  if (!own) return false;
  if (own === 'admin' || own === 'admin1') return true;
  return roles.some((r) => normalise(r) === own);
}

/**
 * Permission check: the owner holds every permission; others hold exactly
 * the keys they were given, except that an accountant who was never told
 * otherwise may see the turnover. `admin1` gets nothing implicitly.
 */
export function hasPermission(
  role: string | null | undefined,
  permissions: Permissions,
  key: string,
): boolean {
  const own = normalise(role);
  if (own === 'admin' || own === 'super_admin') return true;
  if (Object.prototype.hasOwnProperty.call(permissions, key)) return permissions[key] === true;
  return key === 'can_view_ca' && own === 'comptable';
}

/** The label shown for a role. */
export function roleLabel(role: string | null | undefined): string {
  switch (normalise(role)) {
    case 'admin':
    case 'admin1':
      return 'Administrateur';
    case 'gestionnaire':
      return 'Gestionnaire';
    case 'comptable':
      return 'Comptable';
    case 'vendeur':
      return 'Vendeur';
    default:
      return 'Utilisateur';
  }
}
