#!/usr/bin/env bash
# Builds the interface and both C++ programs.
#   scripts/build.sh            standalone edition: build/web, build/bin/tobaro, build/bin/tobaro-server
#   scripts/build.sh cloud      cloud edition: build/web-cloud, build/bin-cloud/
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
edition=${1:-standalone}

bash scripts/install-deps.sh

# Interface dependencies: reinstall only when the lock file changed.
if [[ ! -f ui/node_modules/.package-lock.json || ui/package-lock.json -nt ui/node_modules/.package-lock.json ]]; then
  echo "build: npm ci (ui)"
  (cd ui && npm ci --no-audit --no-fund --loglevel=error)
fi

if [[ "$edition" == cloud ]]; then
  web="$root/build/web-cloud"; preset=cloud; ngscript=build:cloud
else
  web="$root/build/web"; preset=default; ngscript=build:standalone
fi

# The interface is rebuilt only when one of its sources is newer than the last output.
stamp="$web/index.html"
# Every folder of the interface counts, so that a new feature folder needs no entry here; the
# tests, benchmarks and the tools' own output do not go into the build.
mapfile -t sources < <(find ui -mindepth 1 -maxdepth 1 ! -name node_modules ! -name e2e ! -name bench \
  ! -name test-results ! -name .angular ! -name '*.test.ts' ! -name 'tsconfig.test.json' -print)
if [[ ! -f "$stamp" ]] || [[ -n $(find "${sources[@]}" -newer "$stamp" -print -quit 2>/dev/null) ]]; then
  echo "build: interface ($edition)"
  (cd ui && npm run --silent "$ngscript")
  touch "$stamp"
fi

bindir=build/cmake; [[ "$preset" == cloud ]] && bindir=build/cmake-cloud
# TOBARO_WARNINGS_AS_ERRORS=ON|OFF in the environment is written into the build's cache (the test
# run asks for ON, so CI fails on a warning); unset, the cache keeps whatever it holds.
werror=${TOBARO_WARNINGS_AS_ERRORS:-}
if [[ ! -f "$bindir/CMakeCache.txt" ]]; then
  cmake --preset "$preset" ${werror:+"-DTOBARO_WARNINGS_AS_ERRORS=$werror"} >/dev/null
elif [[ -n "$werror" ]] && ! grep -qx "TOBARO_WARNINGS_AS_ERRORS:BOOL=$werror" "$bindir/CMakeCache.txt"; then
  cmake --preset "$preset" "-DTOBARO_WARNINGS_AS_ERRORS=$werror" >/dev/null
fi
cmake --build --preset "$preset" -j "$(nproc)"
