/** The signed-in user as the shell shows it. */
export interface ShellUser {
  readonly name?: string | null;
  readonly email?: string | null;
  readonly permissions?: unknown;
}

function nonBlank(value: string | null | undefined): string | null {
  return value && value.trim() !== '' ? value.trim() : null;
}

/** First letter of the name, else of the e-mail, else "U", in upper case. */
export function userInitial(user: ShellUser | null): string {
  const source = nonBlank(user?.name) ?? nonBlank(user?.email) ?? 'U';
  return source.charAt(0).toUpperCase();
}

/** The shop's own colour, else the stored accent, else the brand's violet. */
export function shopColour(
  principale: string | null | undefined,
  storedAccent: string | null | undefined,
): string {
  return nonBlank(principale) ?? nonBlank(storedAccent) ?? '#6B3AFD';
}

/** Text of the synchronisation button. */
export function syncButtonText(pending: number, syncing: boolean): string {
  return syncing ? 'Synchronisation...' : `${pending} élément(s) à synchroniser`;
}
