import type { PermissionKey } from '../../core/session/roles';

/** A user as the service answers it (the fields the staff screens read). */
export interface UserRecord {
  readonly id: number | string;
  readonly name?: string | null;
  readonly email?: string | null;
  readonly role?: string | null;
  readonly boutique_id?: number | string | null;
  readonly permissions?: Readonly<Partial<Record<PermissionKey, unknown>>> | null;
  readonly is_active?: boolean | null;
}

/** One entry of the role list of the account form. */
export interface RoleChoice {
  readonly value: string;
  readonly label: string;
}

/** The four delegable permissions, in the order the form and the list show them. */
export const PERMISSION_KEYS: readonly PermissionKey[] = [
  'can_reappro',
  'can_change_prices',
  'can_view_ca',
  'can_view_margins',
];

/** What the staff list shows for a user who holds none of the four. */
export const STANDARD_LABEL = ' Standard ';

const LIST_LABELS: Readonly<Record<PermissionKey, string>> = {
  can_reappro: 'Réappro',
  can_change_prices: 'Modif. Prix',
  can_view_ca: "Chiffre d'Affaires",
  can_view_margins: 'Marges & Coûts',
};

function roleOf(role: string | null | undefined): string {
  return (role ?? '').trim().toLowerCase();
}

/** The owner of the account: the one role that grants permissions and sees other administrators. */
export function isOwner(role: string | null | undefined): boolean {
  return roleOf(role) === 'admin';
}

/** Both administrator roles may open the account form. */
export function isAdministrator(role: string | null | undefined): boolean {
  const own = roleOf(role);
  return own === 'admin' || own === 'admin1';
}

/**
 * The delegated permissions a staff row shows: the owner holds them all; an
 * accountant reads the turnover whatever the record says; a user holding
 * none shows " Standard ".
 */
export function permissionLabels(user: Pick<UserRecord, 'role' | 'permissions'>): string[] {
  const role = roleOf(user.role);
  if (role === 'admin') return ['Accès Complet'];
  const held = user.permissions ?? {};
  const labels = PERMISSION_KEYS.filter(
    (key) => held[key] === true || (key === 'can_view_ca' && role === 'comptable'),
  ).map((key) => LIST_LABELS[key]);
  return labels.length > 0 ? labels : [STANDARD_LABEL];
}

/**
 * The users a caller sees in the staff list: never themselves; a manager
 * never sees the owner. Anything but a list counts as no user.
 */
export function visibleStaff(
  answer: unknown,
  callerRole: string | null,
  callerId: string | null,
): UserRecord[] {
  if (!Array.isArray(answer)) return [];
  const self = callerId ?? '';
  return (answer as UserRecord[]).filter(
    (user) =>
      user !== null &&
      typeof user === 'object' &&
      String(user.id) !== self &&
      (isAdministrator(callerRole) || roleOf(user.role) !== 'admin'),
  );
}

/** The roles a caller may give: sellers and accountants for all, managers and administrators for the owner. */
export function roleChoices(callerRole: string | null): RoleChoice[] {
  const choices: RoleChoice[] = [
    { value: 'vendeur', label: 'Vendeur' },
    { value: 'comptable', label: 'Comptable' },
  ];
  if (isOwner(callerRole)) {
    choices.push(
      { value: 'admin1', label: 'Administrateur' },
      { value: 'gestionnaire', label: 'Gestionnaire' },
    );
  }
  return choices;
}

/** "3 Utilisateurs", "1 Utilisateur", "0 Utilisateur". */
export function staffCount(n: number): string {
  return `${n} Utilisateur${n > 1 ? 's' : ''}`;
}

/** The badge of a row: the upper-case initial of the name, else "U". */
export function initialOf(name: string | null | undefined): string {
  const first = (name ?? '').trim().charAt(0);
  return first === '' ? 'U' : first.toUpperCase();
}
