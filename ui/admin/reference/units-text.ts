/** The unit names typed as one text separated by commas, each trimmed; blank pieces dropped. */
export function unitsFromText(text: string | null | undefined): string[] {
  return (text ?? '')
    .split(',')
    .map((unit) => unit.trim())
    .filter((unit) => unit !== '');
}

/** The unit names as the form shows them. */
export function unitsToText(units: readonly string[] | null | undefined): string {
  return (units ?? []).join(', ');
}
