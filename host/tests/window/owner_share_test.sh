#!/usr/bin/env bash
# owner_share_test.sh DRIVER SCRIPT INSTALL_DIR: the owner, in the shipped interface inside the
# host, turns on "Partager la caisse sur le réseau local" in the settings and is shown the
# address the other tills open. Runs in a network namespace of its own whose only network
# address is 192.168.50.10 (a veth pair, nothing beyond it), with a fresh home. The setting is
# recorded, the service restarted on the network (startup log) and the window's page loaded
# once only. (Another till reaching it: shared_till_test.sh.) Runs inside x_session.sh.
# Exit 77 (skipped) where no namespace can be made.
set -euo pipefail

if [[ "${TOBARO_OWN_NETWORK:-}" != 1 ]]; then
  if ! unshare --net true 2>/dev/null; then echo "SKIP: no network namespace can be made here"; exit 77; fi
  export TOBARO_OWN_NETWORK=1
  exec unshare --net bash -c 'ip link set lo up &&
    ip link add tbs0 type veth peer name tbs1 && ip addr add 192.168.50.10/24 dev tbs0 &&
    ip link set tbs0 up && ip link set tbs1 up && exec "$0" "$@"' "$0" "$@"
fi

driver=$(realpath "$1") script=$(realpath "$2") install=$(realpath "$3")
address="http://192.168.50.10:8001/"
work=$(mktemp -d)
cleanup() { rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" 2>/dev/null || true; }; }
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in page.json driver.log; do [[ -s "$work/$f" ]] && tail -n 20 "$work/$f" | sed "s/^/  $f: /" >&2; done
  [[ -f "$data/logs/tobaro_startup.log" ]] && tail -n 10 "$data/logs/tobaro_startup.log" | sed 's/^/  startup: /' >&2
  exit 1
}

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_CONFIG_HOME="$work/home/.config" \
       XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
data="$XDG_DATA_HOME/com.tobaro.standalone"

set +e
"$driver" --resources "$install" --script "$(dirname "$script")/till_first_sale.js" --script "$script" \
  --limit 60 >"$work/page.json" 2>"$work/driver.log"
status=$?
set -e
((status == 0)) || fail "the owner did not get the address (driver exit $status)"
answer=$(sed -n '/^{$/,$p' "$work/page.json" | python3 -c \
  'import json,sys; a=json.load(sys.stdin); print(a["address"], a["checked"], a["toast"])')
[[ $answer == "$address True Caisse partagée sur le réseau local." ]] || fail "the settings showed: $answer"
grep -qx 'partager=oui' "$data/partage-reseau.conf" || fail "the setting was not recorded"
log=$(cat "$data/logs/tobaro_startup.log")
grep -q "les autres caisses ouvrent $address" <<<"$log" || fail "no share line in the startup log"
[[ $(grep -c 'Page chargée en' "$work/page.json" "$work/driver.log" | awk -F: '{s+=$2} END{print s}') -eq 1 ]] ||
  fail "the window loaded its page more than once"
echo "the owner shared the caisse from the settings: $address"
echo "PASS"
