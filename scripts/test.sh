#!/usr/bin/env bash
# Builds everything, runs every suite and ends with one line
# "N passed, N failed, N skipped" summing them all. Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
logs="$root/build/test-logs"

# Warnings fail the build here, as in CI; a plain `make build` leaves them warnings.
if ! TOBARO_WARNINGS_AS_ERRORS=ON bash scripts/build.sh; then
  echo "build failed"
  echo "0 passed, 1 failed, 0 skipped"
  exit 1
fi
mkdir -p "$logs"

passed=0 failed=0 skipped=0

# Adds one suite's counts; a suite that failed without printing counts counts as one failure.
tally() {
  local name=$1 status=$2 p=$3 f=$4 s=$5
  if [[ -z "$p" ]]; then
    p=0; f=1; s=0
    echo "== $name: no summary (exit $status)"
  elif [[ $status -ne 0 && $f -eq 0 ]]; then
    f=1
    echo "== $name: exit $status"
  fi
  echo "== $name: $p passed, $f failed, $s skipped"
  passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + s))
}

# Reads the last "N passed, N failed[, N skipped]" line of a log.
summary_of() {
  grep -E '^([A-Za-z]+: )?[0-9]+ passed, [0-9]+ failed(, [0-9]+ skipped)?$' "$1" | tail -n 1 |
    sed -E 's/^[A-Za-z]+: //; s/([0-9]+) passed, ([0-9]+) failed(, ([0-9]+) skipped)?/\1 \2 \4/'
}

# Formatting and lint of the interface: fast, so they run first; each check counts as one test.
for check in format:check lint; do
  echo "== interface $check"
  (cd ui && NO_COLOR=1 npm run --silent "$check") >"$logs/ui-${check%%:*}.log" 2>&1
  status=$?
  tail -n 20 "$logs/ui-${check%%:*}.log"
  if [[ $status -eq 0 ]]; then
    tally "ui-${check%%:*}" 0 1 0 0
  else
    tally "ui-${check%%:*}" "$status" 0 1 0
  fi
done

# The service's suite runs on PostgreSQL too: a throw-away cluster for this run, stopped
# whatever happens.
pg_dir=$(mktemp -d /tmp/tobaro-pg.XXXXXX)
chmod 755 "$pg_dir"
trap 'bash "$root/scripts/pg-cluster.sh" stop "$pg_dir/cluster"; rm -rf "$pg_dir"' EXIT
if TOBARO_TEST_POSTGRES_URL=$(bash scripts/pg-cluster.sh start "$pg_dir/cluster"); then
  export TOBARO_TEST_POSTGRES_URL
else
  echo "== PostgreSQL cluster did not start: the PostgreSQL runs will fail"
fi

echo "== C++ tests (ctest)"
ctest --preset default -j 2 2>&1 | tee "$logs/ctest.log"
status=${PIPESTATUS[0]}
total=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/p' "$logs/ctest.log" | tail -n 1)
cfail=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/p' "$logs/ctest.log" | tail -n 1)
cskip=$(grep -cE '\(Skipped\)$' "$logs/ctest.log" || true)
if [[ -n "$total" ]]; then
  tally ctest "$status" $((total - cfail - cskip)) "$cfail" "$cskip"
else
  tally ctest "$status" "" "" ""
fi

echo "== interface unit tests (vitest)"
(cd ui && NO_COLOR=1 CI=true npm run --silent test) 2>&1 | tee "$logs/ui-unit.log"
status=${PIPESTATUS[0]}
read -r p f s <<<"$(summary_of "$logs/ui-unit.log")"
tally ui-unit "$status" "${p:-}" "${f:-}" "${s:-0}"

echo "== end-to-end tests (chromium)"
(cd ui && NO_COLOR=1 CI=true TOBARO_SERVER_BIN="$root/build/bin/tobaro-server" \
  TOBARO_WEB_DIR="$root/build/web" npm run --silent e2e) 2>&1 | tee "$logs/e2e.log"
status=${PIPESTATUS[0]}
read -r p f s <<<"$(summary_of "$logs/e2e.log")"
tally e2e "$status" "${p:-}" "${f:-}" "${s:-0}"

echo
echo "$passed passed, $failed failed, $skipped skipped"
[[ $failed -eq 0 ]]
