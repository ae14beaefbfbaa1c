/**
 * Every local-storage key of the interface. Session keys have no prefix;
 * preferences and caches start with "tb_".
 */
export const StorageKeys = {
  accessToken: 'access_token',
  userId: 'user_id',
  userRole: 'user_role',
  userPermissions: 'user_permissions',
  boutiqueId: 'boutique_id',
  boutiqueNom: 'boutique_nom',
  boutiqueAccent: 'tb_boutique_accent',
  boutiqueSecondary: 'tb_boutique_secondary',
  boutiquesListCache: 'tb_boutiques_list_cache',
  sidebarCollapsed: 'tb_sidebar_collapsed',
  sidebarHidden: 'tb_sidebar_hidden',
  themeMode: 'tb_theme_mode',
} as const;

/** Key of one shop's cached record (with its nature). */
export function boutiqueCacheKey(id: string | number): string {
  return `tb_boutique_cache_${id}`;
}

/**
 * Local storage that never throws: a webview with storage disabled or full
 * behaves as an empty store instead of breaking the screen that asked.
 */
export const localStore = {
  get(key: string): string | null {
    try {
      return globalThis.localStorage?.getItem(key) ?? null;
    } catch {
      return null;
    }
  },
  set(key: string, value: string): void {
    try {
      globalThis.localStorage?.setItem(key, value);
    } catch {
      // Storage full or disabled: the value lives for this page only.
    }
  },
  remove(key: string): void {
    try {
      globalThis.localStorage?.removeItem(key);
    } catch {
      // Nothing stored, nothing to remove.
    }
  },
  /** Parsed JSON, or null when absent or unreadable. */
  getJson<T = unknown>(key: string): T | null {
    const raw = this.get(key);
    if (raw === null) return null;
    try {
      return JSON.parse(raw) as T;
    } catch {
      return null;
    }
  },
};

/**
 * Whether a stored shop id names a shop. The shared headers and the nature
 * gate also refuse the text "undefined"; the session gate only "null".
 */
export function isUsableShopId(
  value: string | null | undefined,
  refuseUndefinedText = true,
): value is string {
  if (value === null || value === undefined) return false;
  if (value === '' || value === 'null') return false;
  return !(refuseUndefinedText && value === 'undefined');
}
