#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need.
# Idempotent: when every package is already present it returns at once.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang-format ccache
  # desktop host
  libgtk-3-dev libwebkit2gtk-4.1-dev libpoppler-glib-dev libbrotli-dev libsodium-dev libcurl4-openssl-dev
  libgl1-mesa-dri
  # service
  libboost-dev libsqlite3-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
  # hosted edition: PostgreSQL client library; the server and the load balancer for tests
  libpq-dev postgresql-15 haproxy
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev poppler-utils sqlite3
  # another till of the shop, in a network namespace of its own
  iproute2 curl
  xvfb xauth openbox wmctrl xdotool x11-utils imagemagick
  chromium php-cli
  # packages and signed updates
  lintian minisign python3
  # interface
  nodejs npm
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Node and npm may come from outside Debian (a newer build on PATH): accept those.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do
    [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p")
  done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
