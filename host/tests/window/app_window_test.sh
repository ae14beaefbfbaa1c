#!/usr/bin/env bash
# app_window_test.sh TOBARO_BINARY: starts the shipped host with a throwaway
# home, checks the window (title, client size), that the start page rendered,
# that the local service beside the host answers on 127.0.0.1:8001, that a
# window-manager close ends the process with status 0 and stops the service,
# and that the service also stops when the host is killed outright.
# Runs inside x_session.sh.
set -euo pipefail

# The product's port is fixed: run in a network namespace of our own so
# another service on this machine's 8001 cannot interfere.
if [[ "${TOBARO_OWN_NETWORK:-}" != 1 ]] && unshare --net true 2>/dev/null; then
  export TOBARO_OWN_NETWORK=1
  exec unshare --net bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

app=$1
work=$(mktemp -d)
pid=""
server=""
cleanup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  if [[ -n "$server" ]] && kill -0 "$server" 2>/dev/null; then kill -KILL "$server" 2>/dev/null || true; fi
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
       XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"

data="$XDG_DATA_HOME/com.tobaro.standalone"
startup_log="$data/logs/tobaro_startup.log"
with_service=0
[[ -e "$(dirname "$app")/backend/tobaro-server" ]] && with_service=1
if ((with_service == 0)) && [[ -z "${TOBARO_OWN_NETWORK:-}" ]] && curl -s -o /dev/null http://127.0.0.1:8001/; then
  fail "127.0.0.1:8001 is already taken and no private network is available"
fi

health() { [[ "$(curl -s -o /dev/null -w '%{http_code}' --max-time 1 http://127.0.0.1:8001/api/health)" == 200 ]]; }
port_closed() { ! curl -s -o /dev/null --max-time 1 http://127.0.0.1:8001/; }
running() { [[ -r /proc/$1/stat ]] && [[ "$(awk '{print $3}' "/proc/$1/stat")" != Z ]]; }
server_pid() { grep -o 'Serveur local démarré sur 127.0.0.1:8001 (PID: [0-9]*)' "$startup_log" | tail -n1 | grep -o '[0-9]*)$' | tr -d ')'; }
# Milliseconds since the epoch of the last startup-log line holding $1.
stamp_ms() { grep -F "$1" "$startup_log" | tail -n1 | sed -E 's/^\[([0-9]+)\.([0-9]{3})\].*/\1\2/'; }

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

service_note="no local service"
if ((with_service)); then
  poll 10 health || fail "the local service does not answer on 127.0.0.1:8001"
  grep -q "Serveur local écoute avec succès sur 127.0.0.1:8001." "$startup_log" \
    || fail "no probe success in $startup_log"
  server=$(server_pid)
  [[ -n "$server" ]] && running "$server" || fail "no running service pid in $startup_log"
  answered_ms=$(( $(stamp_ms "écoute avec succès") - started / 1000000 ))
  service_note="service answered ${answered_ms} ms after start"
else
  grep -q "Aucun backend local détecté -> Mode Cloud en ligne." "$TMPDIR/tobaro_standalone.log" \
    || fail "no cloud-mode line without a backend"
fi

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
stops=$(grep -c "Arrêt du serveur" "$log_file" || true)
if ((with_service)); then
  ((stops == 1)) && grep -q '\[app_lib\]\[INFO\] Arrêt du serveur local embarqué\.\.\.$' "$log_file" \
    || fail "expected one \"Arrêt du serveur local embarqué...\" line, found $stops"
  ! running "$server" || fail "the service (pid $server) outlived the application"
  port_closed || fail "127.0.0.1:8001 still answers after quitting"
  server=""

  # Killed outright, the host cannot stop its service: the service notices and stops itself.
  "$app" >"$work/out2.log" 2>&1 &
  pid=$!
  poll 15 health || fail "the second start's service does not answer"
  server=$(server_pid)
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  service_gone() { ! running "$server"; }
  poll 5 service_gone || fail "the service (pid $server) outlived a host killed with SIGKILL"
  poll 5 port_closed || fail "127.0.0.1:8001 still answers after the host was killed"
  server=""
else
  ((stops == 0)) || fail "an empty backend slot logged a stop"
fi

echo "$(grep -o 'Page chargée en [0-9]* ms' "$log_file"); painted after ${painted_ms} ms ($ncolours colours); $service_note"
echo "PASS"
