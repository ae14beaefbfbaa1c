#!/usr/bin/env bash
# app_window_test.sh TOBARO_BINARY: starts the shipped host with a throwaway
# home, checks the window (title, client size), that the start page rendered,
# and that a window-manager close ends the process with status 0.
# Runs inside x_session.sh.
set -euo pipefail

app=$1
work=$(mktemp -d)
pid=""
cleanup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [[ -f "$work/out.log" ]] && sed 's/^/  app: /' "$work/out.log" >&2; exit 1; }

# poll SECONDS COMMAND...: retries COMMAND every 50 ms until it succeeds.
poll() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_CONFIG_HOME="$work/home/.config" \
       XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

started=$(date +%s%N)
"$app" >"$work/out.log" 2>&1 &
pid=$!

find_window() { wid=$(xdotool search --name '^Tobaro-Irvel$' 2>/dev/null | head -n1) && [[ -n "$wid" ]]; }
poll 15 find_window || fail "no window titled Tobaro-Irvel"

size() { xwininfo -id "$wid" | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w "x" h}'; }
size_is_configured() { [[ "$(size)" == "1340x840" ]]; }
poll 5 size_is_configured || fail "client size is $(size), expected 1340x840"

# Decorated by the window manager (a title bar above the client area).
frame_top() { xprop -id "$wid" _NET_FRAME_EXTENTS | awk -F', ' '{print $3+0}'; }
decorated() { (( $(frame_top) > 0 )); }
poll 5 decorated || fail "the window has no frame: $(xprop -id "$wid" _NET_FRAME_EXTENTS)"

loaded() { grep -q "Page chargée en" "$work/out.log"; }
poll 15 loaded || fail "the start page never finished loading"

# A blank or half-painted page has a handful of colours; text on a coloured
# background has many (anti-aliasing).
colours() { import -window "$wid" png:- 2>/dev/null | identify -format '%k' - 2>/dev/null || echo 0; }
ncolours=0
rendered() { ncolours=$(colours); ((ncolours >= 20)); }
poll 15 rendered || fail "the page did not render: $ncolours colours in the window"
painted_ms=$(( ($(date +%s%N) - started) / 1000000 ))

# The minimum size holds against a smaller request, then the size comes back.
xdotool windowsize "$wid" 500 400
at_minimum() { [[ "$(size)" == "900x600" ]]; }
poll 5 at_minimum || fail "resized below the minimum: $(size), expected 900x600"
xdotool windowsize "$wid" 1340 840
poll 5 size_is_configured || fail "could not resize back: $(size)"

wmctrl -c Tobaro-Irvel
closed() { ! kill -0 "$pid" 2>/dev/null; }
poll 5 closed || fail "still running 5 s after the close request"
set +e
wait "$pid"
status=$?
set -e
pid=""
((status == 0)) || fail "exit status $status after close"

log_file=$(find "$XDG_DATA_HOME" -name 'Tobaro Cloud.log' -print -quit)
[[ -n "$log_file" ]] || fail "no log file under $XDG_DATA_HOME"
grep -q '\[app_lib\]\[INFO\] Page chargée en [0-9]* ms' "$log_file" || fail "no load time in $log_file"
if grep -q "Arrêt du serveur PHP" "$log_file"; then fail "an empty backend slot logged a stop"; fi

echo "$(grep -o 'Page chargée en [0-9]* ms' "$log_file"); painted after ${painted_ms} ms ($ncolours colours)"
echo "PASS"
