#!/usr/bin/env bash
# Packages the standalone edition for Linux:
#   <out>/tobaro_<version>_<arch>.deb                   Debian package (installs under /usr/lib/tobaro)
#   <out>/tobaro-<version>-linux-<machine>.tar.gz       portable archive, the format the updater installs
# With TOBARO_RELEASE_KEY (a minisign secret key file, unencrypted or with its password on
# standard input) and TOBARO_RELEASE_URL (where the archive will be published), it also signs
# the archive and writes latest.json, the release manifest the updater reads.
#
#   scripts/package.sh [--no-build] [--out DIR]
# --no-build packages what build/bin already holds (the tests use it); the default builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=1
out="$root/build/package"
while (($#)); do
  case $1 in
    --no-build) build=0; shift ;;
    --out) out=$2; shift 2 ;;
    *) echo "package: unknown option $1" >&2; exit 2 ;;
  esac
done

((build)) && bash scripts/build.sh

bin="$root/build/bin"
web="$root/build/web"
for f in "$bin/tobaro" "$bin/tobaro-server"; do
  [[ -x "$f" ]] || { echo "package: $f missing (build first)" >&2; exit 1; }
done
[[ -f "$web/index.html" ]] || { echo "package: $web/index.html missing (build first)" >&2; exit 1; }

version=$(sed -nE 's/^project\(tobaro VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
machine=$(uname -m)
identifier=com.tobaro.standalone
maintainer="Équipe Tobaro <paquets@tobaro.example>"

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The program tree both formats share: the host, the local service as a real copy in backend/
# (the build links it), the icons, and the built interface in web/. The window takes the
# interface from the host's own asset table; web/ is what the service serves to the shop's
# other tills when the caisse is shared on the local network (the host finds it beside backend/).
# Nothing is written here at run time: data goes to the user's data directory.
tree() {
  local dir=$1
  install -d "$dir/backend" "$dir/icons" "$dir/web"
  cp -R --no-preserve=mode,ownership "$web/." "$dir/web/"
  find "$dir/web" -type d -exec chmod 0755 {} +
  find "$dir/web" -type f -exec chmod 0644 {} +
  install -m 0755 "$bin/tobaro" "$dir/tobaro"
  install -m 0755 "$(readlink -f "$bin/tobaro-server")" "$dir/backend/tobaro-server"
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$dir/tobaro" \
    "$dir/backend/tobaro-server"
  install -m 0644 host/icons/32x32.png host/icons/128x128.png host/icons/128x128@2x.png "$dir/icons/"
}

desktop_entry() {
  cat <<DESKTOP
[Desktop Entry]
Type=Application
Name=Tobaro
GenericName=Caisse et gestion de boutique
Comment=Point de vente, stock, crédits et comptabilité de la boutique
Exec=$1
Icon=$2
Terminal=false
Categories=Office;Finance;
Keywords=caisse;vente;stock;boutique;facture;
StartupWMClass=tobaro
DESKTOP
}

# ---- portable archive -------------------------------------------------------
portable="$work/portable/tobaro"
tree "$portable"
cat >"$portable/tobaro.sh" <<'START'
#!/bin/sh
# Starts Tobaro from wherever this folder was unpacked. The data stays in the
# user's data directory (~/.local/share/com.tobaro.standalone).
here=$(dirname "$(readlink -f "$0")")
exec "$here/tobaro" "$@"
START
chmod 0755 "$portable/tobaro.sh"
desktop_entry "tobaro.sh" "tobaro" >"$portable/tobaro.desktop"
tarball="$out/tobaro-$version-linux-$machine.tar.gz"
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@${SOURCE_DATE_EPOCH:-$(date +%s)}" \
  -C "$work/portable" -cf - tobaro | gzip -9n >"$tarball"

# ---- Debian package ---------------------------------------------------------
pkg="$work/deb"
lib="$pkg/usr/lib/tobaro"
tree "$lib"
rm -r "$lib/icons"
cat >"$lib/package-managed" <<'MARK'
This installation belongs to the system's package manager: it is updated with
the system's packages, never in place by the application.
MARK
chmod 0644 "$lib/package-managed"
install -d "$pkg/usr/bin"
ln -s ../lib/tobaro/tobaro "$pkg/usr/bin/tobaro"
install -d "$pkg/usr/share/applications"
desktop_entry "tobaro" "$identifier" >"$pkg/usr/share/applications/$identifier.desktop"
chmod 0644 "$pkg/usr/share/applications/$identifier.desktop"
for size in 32x32:32x32 128x128:128x128 256x256:128x128@2x; do
  install -D -m 0644 "host/icons/${size#*:}.png" \
    "$pkg/usr/share/icons/hicolor/${size%%:*}/apps/$identifier.png"
done
doc="$pkg/usr/share/doc/tobaro"
install -d "$doc" "$pkg/usr/share/man/man1"
cat >"$doc/copyright" <<'COPYRIGHT'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tobaro

Files: *
Copyright: 2024-2026 Équipe Tobaro
License: proprietary
 Tous droits réservés. Ce logiciel est distribué aux boutiques clientes
 selon les conditions de leur contrat.
COPYRIGHT
chmod 0644 "$doc/copyright"
stamp=$(date -u -R -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}")
printf 'tobaro (%s) stable; urgency=medium\n\n  * Version %s.\n\n -- %s  %s\n' \
  "$version" "$version" "$maintainer" "$stamp" | gzip -9n >"$doc/changelog.gz"
cat <<MAN | gzip -9n >"$pkg/usr/share/man/man1/tobaro.1.gz"
.TH TOBARO 1 "" "tobaro $version" "Commandes utilisateur"
.SH NOM
tobaro \- caisse et gestion de boutique
.SH SYNOPSIS
.B tobaro
.RB [ \-\-partager\-reseau=oui | \-\-partager\-reseau=non ]
.SH DESCRIPTION
Ouvre la fenêtre de Tobaro et démarre le service local de la boutique sur
127.0.0.1:8001. Les données sont rangées dans
\fI~/.local/share/$identifier\fR.
.SH PARTAGE SUR LE RÉSEAU LOCAL
Le propriétaire active « Partager la caisse sur le réseau local » dans les
paramètres : le service local redémarre et écoute aussi sur l'adresse de la
machine, et les autres caisses de la boutique ouvrent
\fIhttp://<adresse>:8001/\fR dans leur navigateur.
.B \-\-partager\-reseau=oui
ou
.B =non
enregistre ce réglage sans ouvrir de fenêtre ; il vaut au prochain démarrage.
MAN
chmod 0644 "$doc/changelog.gz" "$pkg/usr/share/man/man1/tobaro.1.gz"

# Library dependencies as the binaries need them.
mkdir -p "$work/shlibs/debian"
printf 'Source: tobaro\n\nPackage: tobaro\nArchitecture: any\n' >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$lib/tobaro" "$lib/backend/tobaro-server" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[[ -n "$depends" ]] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

install -d "$pkg/DEBIAN"
size=$(du -sk --exclude=DEBIAN "$pkg" | cut -f1)
cat >"$pkg/DEBIAN/control" <<CONTROL
Package: tobaro
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends
Section: misc
Priority: optional
Homepage: https://tobaro.example/
Description: caisse et gestion de boutique pour les commerces
 Point de vente, catalogue et stock, ventes à crédit, clients, clôture de
 caisse avec Ticket Z, dépenses, rapports et comptabilité en partie double,
 pour une boutique ou un réseau de boutiques. Montants en FCFA ; espèces,
 carte, Wave, Orange Money, Moov Money ou crédit.
 .
 Cette édition autonome démarre son propre service local et garde ses
 données dans le dossier de l'utilisateur.
CONTROL
(cd "$pkg" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"
find "$pkg" -type d -exec chmod 0755 {} +
deb="$out/tobaro_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb" >/dev/null

# ---- signed release ---------------------------------------------------------
if [[ -n "${TOBARO_RELEASE_KEY:-}" ]]; then
  : "${TOBARO_RELEASE_URL:?TOBARO_RELEASE_URL: where the archive will be published}"
  minisign -S -s "$TOBARO_RELEASE_KEY" -m "$tarball" -x "$tarball.minisig" \
    -t "tobaro $version linux-$machine" >/dev/null
  python3 - "$version" "$TOBARO_RELEASE_URL" "$tarball.minisig" "linux-$machine" >"$out/latest.json" <<'PY'
import base64, datetime, json, sys
version, url, sig, target = sys.argv[1:]
print(json.dumps({
    "version": version,
    "notes": "",
    "pub_date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
    "platforms": {target: {"url": url, "signature": base64.b64encode(open(sig, "rb").read()).decode()}},
}, indent=2))
PY
fi

echo "$deb"
echo "$tarball"
