#!/bin/sh
# pg_dump of the Tobaro database, in pg_dump's custom format (compressed; pg_restore can
# restore it whole or table by table). Reads the instances' DB_* variables; the file appears
# under its final name only once complete, so a cut dump is never mistaken for a backup.
# Dumps older than TOBARO_BACKUP_KEEP_DAYS days are removed after a successful one.
set -eu
: "${DB_HOST:?DB_HOST is not set}" "${DB_DATABASE:?DB_DATABASE is not set}"
: "${DB_USERNAME:?DB_USERNAME is not set}"
dir=${TOBARO_BACKUP_DIR:-/var/backups/tobaro}
keep=${TOBARO_BACKUP_KEEP_DAYS:-14}

export PGHOST="$DB_HOST" PGPORT="${DB_PORT:-5432}" PGDATABASE="$DB_DATABASE" PGUSER="$DB_USERNAME"
export PGPASSWORD="${DB_PASSWORD:-}"
# PGSSLMODE / PGSSLROOTCERT from the environment file apply to pg_dump as to the service.

name="tobaro-$(date -u +%Y%m%dT%H%M%SZ).dump"
tmp="$dir/.$name.partial"
trap 'rm -f "$tmp"' EXIT
pg_dump --format=custom --compress=6 --no-owner --file="$tmp"
mv "$tmp" "$dir/$name"
trap - EXIT
find "$dir" -maxdepth 1 -name 'tobaro-*.dump' -mtime +"$keep" -delete
echo "backup written: $dir/$name ($(du -h "$dir/$name" | cut -f1))"
