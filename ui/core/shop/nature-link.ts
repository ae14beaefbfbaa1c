/**
 * The in-app address of a path for the current nature: under the nature's
 * slug, except for the default nature and for paths already under it.
 */
export function natureLink(path: string, slug: string | null | undefined): string {
  const bare = path.startsWith('/') ? path.slice(1) : path;
  if (!slug || slug === 'default') return `/${bare}`;
  if (bare.startsWith(slug)) return `/${bare}`;
  return `/${slug}/${bare}`;
}

/** The sale screen of the current nature. */
export function saleLink(slug: string | null | undefined): string {
  return natureLink('vente/create', slug);
}
