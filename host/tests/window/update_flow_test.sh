#!/usr/bin/env bash
# update_flow_test.sh DRIVER UPDATE_SERVER: the desktop application's start-up
# update check against a release service on 127.0.0.1, with keys and
# signatures made by minisign now. One newer release is found, installed in
# place, and shown by its toasts; the running program still reports 4.4.0 and
# the next start runs the new one. A tampered archive, an archive signed by
# another key, a download cut short and a manifest without this platform
# show the error toast and leave the installation as it was; a manifest with
# no newer version shows nothing. Runs inside x_session.sh.
set -euo pipefail

if [[ "${TOBARO_OWN_NETWORK:-}" != 1 ]] && unshare --net true 2>/dev/null; then
  export TOBARO_OWN_NETWORK=1
  exec unshare --net bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

driver=$(realpath "$1") server_script=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
command -v minisign >/dev/null || { echo "minisign absent"; exit 77; }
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

# A program tree whose `tobaro` says its version.
program_tree() {
  mkdir -p "$1"
  printf '#!/bin/sh\necho %s\n' "$2" >"$1/tobaro"
  chmod 755 "$1/tobaro"
}

www="$work/www"
mkdir -p "$www" "$work/keys"
minisign -G -W -p "$work/keys/release.pub" -s "$work/keys/release.sec" >/dev/null
minisign -G -W -p "$work/keys/stranger.pub" -s "$work/keys/stranger.sec" >/dev/null
program_tree "$work/release/tobaro-4.5.0" 4.5.0
tar -czf "$www/tobaro-4.5.0.tar.gz" -C "$work/release" tobaro-4.5.0
minisign -S -s "$work/keys/release.sec" -m "$www/tobaro-4.5.0.tar.gz" -x "$work/good.minisig" >/dev/null
minisign -S -s "$work/keys/stranger.sec" -m "$www/tobaro-4.5.0.tar.gz" -x "$work/stranger.minisig" >/dev/null
cp "$www/tobaro-4.5.0.tar.gz" "$www/tampered.tar.gz"
printf 'Z' | dd of="$www/tampered.tar.gz" bs=1 seek=100 conv=notrunc status=none

python3 "$server_script" "$www" >"$work/port" 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do [[ -s "$work/port" ]] && break; sleep 0.05; done
port=$(head -n1 "$work/port")
[[ -n "$port" ]] || fail "the release service did not start"
base="http://127.0.0.1:$port"
target="linux-$(uname -m)"
key=$(base64 -w0 "$work/keys/release.pub")

# manifest VERSION TARGET ARCHIVE_PATH SIGNATURE_FILE
manifest() {
  python3 - "$@" >"$www/latest.json" <<'PY'
import base64, json, sys
version, target, url, sig = sys.argv[1:]
print(json.dumps({"version": version, "notes": "Corrections", "pub_date": "2026-12-01T10:00:00Z",
                  "platforms": {target: {"url": url, "signature": base64.b64encode(open(sig, "rb").read()).decode()}}}))
PY
}

# run CASE EXPECTED_TOASTS_JSON: one start of the application on a fresh installation.
run() {
  local name=$1 expected=$2
  install="$work/$name/opt/tobaro"
  program_tree "$install" 4.4.0
  export HOME="$work/$name/home" XDG_DATA_HOME="$work/$name/home/.local/share" \
         XDG_CACHE_HOME="$work/$name/home/.cache" XDG_CONFIG_HOME="$work/$name/home/.config" \
         XDG_RUNTIME_DIR="$work/$name/runtime" TMPDIR="$work/$name/tmp"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
  echo "const expected = $expected;" >"$work/expected.js"
  local started=$(date +%s%N)
  set +e
  # The manifest comes late so that the page script watches before the first toast.
  "$driver" --resources "$install" --update-manifest "$base/slow/latest.json" --update-key "$key" \
    --script "$work/expected.js" --script "$here/update_flow.js" --limit 40 \
    >"$work/page.json" 2>"$work/driver.log"
  local status=$?
  set -e
  ((status == 0)) || fail "$name: the page did not show $expected (driver exit $status)"
  grep -q '"version": "4.4.0"' "$work/page.json" || fail "$name: the running version is not 4.4.0"
  echo "$name: $(( ($(date +%s%N) - started) / 1000000 )) ms"
}

unchanged() {
  [[ "$("$install/tobaro")" == 4.4.0 ]] || fail "$1: the installation changed"
  [[ ! -e "$install.previous" ]] || fail "$1: a previous version was set aside"
  [[ -z "$(ls -A "$(dirname "$install")" | grep -vx tobaro)" ]] || fail "$1: files left beside the installation"
}

error='["Erreur de verification de nouvelle mise a jour"]'
# The offer is announced before its download fails.
offered_then_error='["Mise à jour disponible: 4.5.0", "Erreur de verification de nouvelle mise a jour"]'

manifest 4.5.0 "$target" "$base/tobaro-4.5.0.tar.gz" "$work/good.minisig"
run installed '["Mise à jour disponible: 4.5.0", "Mise à jour installée. Redémarrage requis."]'
[[ "$("$install/tobaro")" == 4.5.0 ]] || fail "installed: the next start does not run 4.5.0"
[[ "$("$install.previous/tobaro")" == 4.4.0 ]] || fail "installed: 4.4.0 was not kept for a rollback"

manifest 4.5.0 "$target" "$base/tampered.tar.gz" "$work/good.minisig"
run tampered "$offered_then_error"; unchanged tampered

manifest 4.5.0 "$target" "$base/tobaro-4.5.0.tar.gz" "$work/stranger.minisig"
run wrong-key "$offered_then_error"; unchanged wrong-key

manifest 4.5.0 "$target" "$base/truncated/tobaro-4.5.0.tar.gz" "$work/good.minisig"
run truncated "$offered_then_error"; unchanged truncated

manifest 4.5.0 plan9-mips "$base/tobaro-4.5.0.tar.gz" "$work/good.minisig"
run other-platform "$error"; unchanged other-platform

manifest 4.4.0 "$target" "$base/tobaro-4.5.0.tar.gz" "$work/good.minisig"
run current '[]'; unchanged current

echo "PASS"
