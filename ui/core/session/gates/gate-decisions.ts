import { hasPermission, hasRole, type Permissions } from '../roles';
import { isUsableShopId } from '../storage-keys';

/**
 * A gate's verdict: let the navigation through, refuse it and stay, or send
 * the user elsewhere; with the refusal text the gate shows, if any.
 */
export type GateVerdict =
  | { readonly kind: 'pass' }
  | { readonly kind: 'stay'; readonly message: string }
  | { readonly kind: 'redirect'; readonly to: string; readonly message?: string };

/** The roles and permission declared on the screen being entered. */
export interface DeclaredAccess {
  readonly roles?: readonly string[];
  readonly permission?: string;
}

const PASS: GateVerdict = { kind: 'pass' };

export const GateTexts = {
  sessionExpired: 'Accès refusé : Session expirée ou compte invalide.',
  roleTooLow: 'Accès refusé : Rôle insuffisant.',
  signInFirst: 'Accès refusé : Veuillez vous connecter.',
  permissionMissing: "Accès refusé : Vous n'avez pas l'autorisation pour cette fonctionnalité.",
  rolePermissionsMissing: "Accès refusé : Vous n'avez pas les permissions nécessaires.",
} as const;

function isAdministrator(role: string | null): boolean {
  const own = (role ?? '').toLowerCase();
  return own === 'admin' || own === 'admin1';
}

/** Session-and-role gate. */
export function sessionRoleVerdict(input: {
  readonly token: string | null;
  readonly role: string | null;
  readonly shopId: string | null;
  readonly targetUrl: string;
  readonly access: DeclaredAccess;
}): GateVerdict {
  if (!input.token) return { kind: 'redirect', to: '/login', message: GateTexts.sessionExpired };
  if (input.access.roles && !hasRole(input.role, input.access.roles)) {
    return { kind: 'stay', message: GateTexts.roleTooLow };
  }
  const url = input.targetUrl;
  if (
    isAdministrator(input.role) &&
    !isUsableShopId(input.shopId, false) &&
    !url.includes('/admin/select-boutique') &&
    !url.includes('/home')
  ) {
    return { kind: 'redirect', to: '/admin/select-boutique' };
  }
  return PASS;
}

/**
 * Permission-and-status gate, the part decided without the service: a route
 * that names a permission is judged by it alone; otherwise by its roles.
 * 'pass' here means "go on and ask the service".
 */
export function permissionVerdict(input: {
  readonly token: string | null;
  readonly role: string | null;
  readonly permissions: Permissions;
  readonly access: DeclaredAccess;
}): GateVerdict {
  if (!input.token) return { kind: 'redirect', to: '/login', message: GateTexts.signInFirst };
  const { permission, roles } = input.access;
  if (permission !== undefined) {
    if (!hasPermission(input.role, input.permissions, permission)) {
      return { kind: 'redirect', to: '/accueil', message: GateTexts.permissionMissing };
    }
  } else if (roles && !hasRole(input.role, roles)) {
    return { kind: 'redirect', to: '/accueil', message: GateTexts.rolePermissionsMissing };
  }
  return PASS;
}

/** What the account status check decides: go on, or end the session with a reason. */
export type StatusVerdict =
  | { readonly kind: 'pass' }
  | { readonly kind: 'logout'; readonly message: string; readonly title: string };

export function statusVerdict(
  answer: { is_active?: unknown; boutique_active?: unknown } | null,
): StatusVerdict {
  if (answer?.is_active === false) {
    return {
      kind: 'logout',
      message: "Votre compte a été désactivé. Veuillez contacter l'administrateur.",
      title: 'Compte Désactivé',
    };
  }
  if (answer?.boutique_active === false) {
    return {
      kind: 'logout',
      message: "Votre boutique a été bloquée. Veuillez contacter l'administrateur.",
      title: 'Boutique Bloquée',
    };
  }
  return { kind: 'pass' };
}

/** Nature gate (the shell only): 'pass' means "load the shop's nature, then pass". */
export function natureVerdict(input: {
  readonly token: string | null;
  readonly shopId: string | null;
}): GateVerdict {
  if (!input.token) return { kind: 'redirect', to: '/login' };
  if (!isUsableShopId(input.shopId)) return { kind: 'redirect', to: '/admin/select-boutique' };
  return PASS;
}
