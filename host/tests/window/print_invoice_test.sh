#!/usr/bin/env bash
# print_invoice_test.sh DRIVER SCRIPT INSTALL_DIR: the shipped application
# (through the page driver) from a first start to a cash sale, its invoice,
# and "Imprimer Facture". The driver writes what the application prints to a
# file instead of showing the print dialog; that file must be the service's
# invoice, with the number the screen shows. Runs inside x_session.sh.
set -euo pipefail

# The product's port is fixed: run in a network namespace of our own so
# another service on this machine's 8001 (another test, a running till)
# cannot interfere.
if [[ "${TOBARO_OWN_NETWORK:-}" != 1 ]] && unshare --net true 2>/dev/null; then
  export TOBARO_OWN_NETWORK=1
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
  for f in page.json driver.log printed.txt; do [[ -s "$work/$f" ]] && sed "s/^/  $f: /" "$work/$f" >&2; done
  exit 1
}

[[ -e "$install/backend/tobaro-server" ]] || fail "no local service in $install/backend"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_CONFIG_HOME="$work/home/.config" \
       XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"

set +e
"$driver" --resources "$install" --script "$(dirname "$script")/till_first_sale.js" --script "$script" --limit 60 --print-to "$work/printed.pdf" \
  >"$work/page.json" 2>"$work/driver.log"
status=$?
set -e
((status == 0)) || fail "the page did not print the invoice (driver exit $status)"

number=$(sed -n 's/^ *"number": "\(FAC-[0-9-]*\)",\{0,1\}$/\1/p' "$work/page.json")
[[ -n "$number" ]] || fail "the page reported no invoice number"
[[ -s "$work/printed.pdf" ]] || fail "nothing was printed"
pdftotext -layout "$work/printed.pdf" "$work/printed.txt" || fail "the printed file is no PDF"
grep -q "$number" "$work/printed.txt" || fail "the printed invoice does not carry $number"
grep -q "Savon Karité" "$work/printed.txt" || fail "the printed invoice lacks the line sold"
echo "printed $number ($(pdfinfo "$work/printed.pdf" | sed -n 's/^Pages: *//p') page(s))"
echo "PASS"
