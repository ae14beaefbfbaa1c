/**
 * The dump's file name, dated by the UTC calendar whatever the device's
 * zone: "backup_tobaro_2026-03-14.sql".
 */
export function backupFileName(now: Date): string {
  const day = [
    String(now.getUTCFullYear()).padStart(4, '0'),
    String(now.getUTCMonth() + 1).padStart(2, '0'),
    String(now.getUTCDate()).padStart(2, '0'),
  ].join('-');
  return `backup_tobaro_${day}.sql`;
}
