import type { Route } from '@angular/router';

/** How a route opens its screen: the lazy loader and the data the screen reads. */
export type ScreenEntry = Pick<Route, 'loadComponent'> & {
  readonly data?: Readonly<Record<string, unknown>>;
};

/** A screen still to be written: its title on an empty page. */
export function placeholder(screen: string, title: string): ScreenEntry {
  return {
    loadComponent: () => import('./screen-placeholder').then((m) => m.ScreenPlaceholder),
    data: { screen, title },
  };
}

/** A route to a screen, with the roles and permission that may enter it. */
export function screenRoute(
  path: string,
  screen: ScreenEntry,
  access: { readonly roles?: readonly string[]; readonly permission?: string } = {},
): Route {
  const data = { ...screen.data, ...access };
  return {
    path,
    loadComponent: screen.loadComponent,
    ...(Object.keys(data).length > 0 ? { data } : {}),
  };
}

/** A redirect within the same table. */
export function redirect(path: string, to: string): Route {
  return { path, redirectTo: to, pathMatch: 'full' };
}
