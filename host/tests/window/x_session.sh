#!/usr/bin/env bash
# x_session.sh COMMAND [ARGS...]: runs COMMAND inside a fresh Xvfb display
# with openbox as window manager (without one nothing delivers close requests).
set -euo pipefail

readonly session_failed=75  # the X session itself could not start: retried

if [[ "${TOBARO_IN_X_SESSION:-}" != 1 ]]; then
  export TOBARO_IN_X_SESSION=1
  for attempt in 1 2 3; do
    set +e
    # A random first display number keeps parallel sessions (other suites run
    # xvfb-run too) from racing for the same one.
    xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 1600x1000x24 -nolisten tcp" "$0" "$@"
    status=$?
    set -e
    ((status == session_failed)) || exit "$status"
    echo "x_session: X session failed to start (attempt $attempt), retrying" >&2
  done
  exit 1
fi

# xvfb-run can hand over before the server accepts clients.
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done

wm_log=$(mktemp)
wm=""
stop_wm() {
  if [[ -n "$wm" ]]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  rm -f "$wm_log"
}
trap stop_wm EXIT
openbox --sm-disable >"$wm_log" 2>&1 &
wm=$!
for _ in $(seq 200); do
  wmctrl -m >/dev/null 2>&1 && break
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.05
done
if ! wmctrl -m >/dev/null 2>&1; then
  echo "x_session: no window manager on $DISPLAY" >&2
  cat "$wm_log" >&2
  exit "$session_failed"
fi

set +e
"$@"
status=$?
set -e
((status != session_failed)) || status=1
exit "$status"
