#!/usr/bin/env bash
# portable_update.sh DRIVER UPDATE_SERVER TARBALL: the portable archive that
# scripts/package.sh makes is what the updater installs. Signed here with a
# key made now and offered as 4.5.0 by a release service on 127.0.0.1, it is
# installed by the application's start-up check over an installation that
# says 4.4.0: the host and its service are in place afterwards, the old tree
# is kept for a rollback. Runs inside x_session.sh.
set -euo pipefail

if [[ "${TOBARO_OWN_NETWORK:-}" != 1 ]] && unshare --net true 2>/dev/null; then
  export TOBARO_OWN_NETWORK=1
  exec unshare --net bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

driver=$(realpath "$1") server_script=$(realpath "$2") tarball=$(realpath "$3")
flow="$(dirname "$(realpath "$0")")/../window/update_flow.js"
work=$(mktemp -d)
server=""
cleanup() {
  if [[ -n "$server" ]]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" 2>/dev/null || true; }
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in page.json driver.log; do [[ -s "$work/$f" ]] && sed "s/^/  $f: /" "$work/$f" >&2; done
  exit 1
}

mkdir -p "$work/www" "$work/keys"
cp "$tarball" "$work/www/release.tar.gz"
minisign -G -W -p "$work/keys/k.pub" -s "$work/keys/k.sec" >/dev/null
minisign -S -s "$work/keys/k.sec" -m "$work/www/release.tar.gz" -x "$work/release.minisig" >/dev/null

python3 "$server_script" "$work/www" >"$work/port" 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do [[ -s "$work/port" ]] && break; sleep 0.05; done
port=$(head -n1 "$work/port")
[[ -n "$port" ]] || fail "the release service did not start"
python3 - "http://127.0.0.1:$port/release.tar.gz" "$work/release.minisig" "linux-$(uname -m)" \
  >"$work/www/latest.json" <<'PY'
import base64, json, sys
url, sig, target = sys.argv[1:]
print(json.dumps({"version": "4.5.0", "notes": "", "pub_date": "2026-12-01T10:00:00Z",
                  "platforms": {target: {"url": url, "signature": base64.b64encode(open(sig, "rb").read()).decode()}}}))
PY

install="$work/apps/tobaro"
mkdir -p "$install"
printf '#!/bin/sh\necho 4.4.0\n' >"$install/tobaro"
chmod 755 "$install/tobaro"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
       XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
echo 'const expected = ["Mise à jour disponible: 4.5.0", "Mise à jour installée. Redémarrage requis."];' >"$work/expected.js"

"$driver" --resources "$install" --update-manifest "http://127.0.0.1:$port/slow/latest.json" \
  --update-key "$(base64 -w0 "$work/keys/k.pub")" --script "$work/expected.js" --script "$flow" \
  --limit 40 >"$work/page.json" 2>"$work/driver.log" || fail "the application did not install the portable archive"

[[ "$(head -c 4 "$install/tobaro" | tail -c 3)" == ELF ]] || fail "the installation's tobaro is not the packaged host"
[[ -x "$install/backend/tobaro-server" && ! -L "$install/backend/tobaro-server" ]] || fail "no service in the installed tree"
[[ -x "$install/tobaro.sh" ]] || fail "no start script in the installed tree"
[[ "$("$work/apps/tobaro.previous/tobaro")" == 4.4.0 ]] || fail "the replaced installation was not kept"
echo "portable archive installed by the updater"
echo "PASS"
