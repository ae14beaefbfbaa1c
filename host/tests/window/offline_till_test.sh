#!/usr/bin/env bash
# offline_till_test.sh DRIVER SCRIPT INSTALL_DIR: a till on a machine with no
# network but loopback. Runs the application (through the page driver, the
# shipped application plus a page script) inside a network namespace where
# only `lo` is up, with a fresh home: the first start's owner creation, one
# product, one cash sale at the point of sale; then the sale must be a row
# of the local service's SQLite database. Runs inside x_session.sh.
# Exit 77 (skipped) where no network namespace can be made.
set -euo pipefail

readonly skipped=77
if [[ "${TOBARO_LOOPBACK_ONLY:-}" != 1 ]]; then
  if ! unshare --net true 2>/dev/null; then
    echo "SKIP: no network namespace can be made here (unshare --net refused)"
    exit "$skipped"
  fi
  export TOBARO_LOOPBACK_ONLY=1
  exec unshare --net bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

driver=$(realpath "$1") script=$(realpath "$2") install=$(realpath "$3")
work=$(mktemp -d)
# The web engine's helper processes may still be writing their caches for a
# moment after the application has gone.
cleanup() { rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" 2>/dev/null || true; }; }
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in page.json driver.log; do [[ -s "$work/$f" ]] && sed "s/^/  $f: /" "$work/$f" >&2; done
  [[ -f "$startup_log" ]] && tail -n 15 "$startup_log" | sed 's/^/  startup: /' >&2
  exit 1
}

[[ -e "$install/backend/tobaro-server" ]] || fail "no local service in $install/backend"
links=$(ip -o link show | awk -F': ' '{print $2}' | tr '\n' ' ')
[[ "$links" == "lo " ]] || fail "expected only the loopback interface, found: $links"
ip -o link show lo | grep -q 'state UNKNOWN\|state UP\|LOWER_UP' || fail "loopback is down"
ip route get 1.1.1.1 >/dev/null 2>&1 && fail "a route leaves the machine"

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_CONFIG_HOME="$work/home/.config" \
       XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
data="$XDG_DATA_HOME/com.tobaro.standalone"
startup_log="$data/logs/tobaro_startup.log"
shot="${TOBARO_TEST_SCREENSHOT:-$work/screen.png}"

started=$(date +%s%N)
set +e
"$driver" --resources "$install" --script "$(dirname "$script")/till_first_sale.js" --script "$script" --limit 50 --screenshot "$shot" \
  >"$work/page.json" 2>"$work/driver.log"
status=$?
set -e
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
if ((status != 0)); then
  [[ -f "$shot" && -n "${TOBARO_TEST_SCREENSHOT:-}" ]] && echo "screenshot: $shot" >&2
  fail "the page did not complete the sale (driver exit $status after ${elapsed_ms} ms)"
fi

db="$data/database.sqlite"
[[ -f "$db" ]] || fail "no database at $db"
# The application has quit and stopped its service: the file is ours to read.
sale=$(sqlite3 -separator ' ' "$db" \
  "select v.montant_total, v.type_paiement, v.moyen_paiement, count(l.id)
     from ventes v join boutiques b on b.id = v.boutique_id
     left join detail_ventes l on l.vente_id = v.id
    where b.nom = 'Boutique du Quai' group by v.id;" 2>&1) || fail "sqlite3: $sale"
[[ "$sale" == "500 contant especes 1" ]] || fail "expected one 500 FCFA cash sale of one line, the database has: '${sale}'"
owner=$(sqlite3 "$db" "select role from users where email = 'mariam@example.ml';")
[[ "$owner" == admin ]] || fail "the owner is not in the database (role '$owner')"

echo "sale recorded in ${elapsed_ms} ms from a cold start, loopback only"
echo "PASS"
