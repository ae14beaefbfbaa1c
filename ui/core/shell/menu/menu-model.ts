import type { PermissionKey } from '../../session/roles';
import { natureLink, saleLink } from '../../shop/nature-link';

/** Who an entry is shown to: anyone, or exactly these roles (`admin1` is not `admin` here). */
export type Audience = 'all' | readonly string[];

/** When an entry shows: its roles, a permission, a nature; all that are given must hold. */
export interface Visibility {
  readonly roles?: Audience;
  readonly permission?: PermissionKey;
  readonly nature?: string;
}

/** Where an entry leads. */
export type MenuTarget =
  /** A nature link (under the current nature's slug). */
  | { readonly kind: 'nature'; readonly path: string }
  /** An absolute address, the same for every nature. */
  | { readonly kind: 'absolute'; readonly path: string }
  /** The sale screen of the current nature. */
  | { readonly kind: 'sale' }
  /** Not a page: opens the backup dialog. */
  | { readonly kind: 'backup' };

export interface MenuLink {
  readonly kind: 'link';
  readonly label: string;
  readonly icon?: string;
  /** Shorter label for the title bar. */
  readonly short?: string;
  readonly badge?: string;
  readonly target: MenuTarget;
  readonly show: Visibility;
}

/** What the menus are decided on. */
export interface MenuContext {
  readonly role: string | null;
  readonly can: (permission: PermissionKey) => boolean;
  /** The current shop's nature slug. */
  readonly nature: string | null;
}

function ownRole(role: string | null): string {
  return (role ?? '').trim().toLowerCase();
}

export function isVisible(show: Visibility, context: MenuContext): boolean {
  if (
    show.roles !== undefined &&
    show.roles !== 'all' &&
    !show.roles.includes(ownRole(context.role))
  )
    return false;
  if (show.permission !== undefined && !context.can(show.permission)) return false;
  if (show.nature !== undefined && context.nature !== show.nature) return false;
  return true;
}

/** The in-app address of a target, or null when it opens something instead. */
export function targetAddress(target: MenuTarget, nature: string | null): string | null {
  switch (target.kind) {
    case 'nature':
      return natureLink(target.path, nature);
    case 'absolute':
      return target.path;
    case 'sale':
      return saleLink(nature);
    case 'backup':
      return null;
  }
}

/** Shorthands for the tables. */
export const nature = (path: string): MenuTarget => ({ kind: 'nature', path });
export const absolute = (path: string): MenuTarget => ({ kind: 'absolute', path });
export const SALE: MenuTarget = { kind: 'sale' };
export const BACKUP: MenuTarget = { kind: 'backup' };

export function link(
  label: string,
  target: MenuTarget,
  show: Visibility = {},
  extra: Partial<MenuLink> = {},
): MenuLink {
  return { kind: 'link', label, target, show, ...extra };
}
