#!/usr/bin/env bash
# Builds, then starts the desktop application (standalone edition).
# Without a display it starts the local service instead, serving the built
# interface at http://127.0.0.1:8001/ for a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/build.sh

has_display() {
  if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then return 0; fi
  [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1
}

if has_display; then
  exec "$root/build/bin/tobaro"
fi

data="${XDG_DATA_HOME:-$HOME/.local/share}/com.tobaro.standalone"
mkdir -p "$data/storage"
echo "Aucun affichage graphique : démarrage du service seul. Ouvrez http://127.0.0.1:8001/ dans un navigateur."
"$root/build/bin/tobaro-server" tobaro:init-standalone --database "$data/database.sqlite" --storage "$data/storage"
exec "$root/build/bin/tobaro-server" serve --listen 127.0.0.1:8001 \
  --database "$data/database.sqlite" --storage "$data/storage" --web-root "$root/build/web"
