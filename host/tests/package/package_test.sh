#!/usr/bin/env bash
# package_test.sh ROOT PAGE_DRIVER: packages what build/bin holds, then
#  - checks the .deb's contents, its declared dependencies and that lintian
#    reports no error; checks the portable archive's contents, and that the
#    application's updater installs that archive (portable_update.sh);
#  - installs the .deb into a throw-away root (an overlay over this system in a
#    mount namespace of its own: the real system is never written), starts
#    the installed application under Xvfb (window, rendering, local service,
#    clean close), sees its login screen, checks that running it wrote nothing
#    into the installation, and purges it: nothing of the package is left.
# Needs root (mount namespaces); skipped (77) without.
set -euo pipefail

root=$(realpath "$1") driver=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
if [[ $(id -u) -ne 0 ]] || ! unshare -m true 2>/dev/null; then echo "needs root and mount namespaces"; exit 77; fi

work=$(mktemp -d /tmp/tobaro-package.XXXXXX)
cleanup() { rm -rf "$work" 2>/dev/null || true; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

t0=$(date +%s%N)
"$root/scripts/package.sh" --no-build --out "$work/out" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log" >&2; fail "packaging failed"; }
deb=$(ls "$work"/out/*.deb) tarball=$(ls "$work"/out/*.tar.gz)
echo "packaged in $(( ($(date +%s%N) - t0) / 1000000 )) ms: $(basename "$deb") $(du -h "$deb" | cut -f1), $(basename "$tarball") $(du -h "$tarball" | cut -f1)"

# ---- contents ----
dpkg-deb -c "$deb" >"$work/contents"
has() { grep -qE "$1" "$work/contents" || fail "the .deb lacks $2"; }
has '^-rwxr-xr-x root/root .* \./usr/lib/tobaro/tobaro$' "the host"
has '^-rwxr-xr-x root/root .* \./usr/lib/tobaro/backend/tobaro-server$' "the local service as a real file"
has '^lrwxrwxrwx .* \./usr/bin/tobaro -> \.\./lib/tobaro/tobaro$' "the command"
has '\./usr/share/applications/com\.tobaro\.standalone\.desktop$' "the desktop entry"
for size in 32x32 128x128 256x256; do
  has "\./usr/share/icons/hicolor/$size/apps/com\.tobaro\.standalone\.png$" "the $size icon"
done
has '\./usr/share/doc/tobaro/copyright$' "its copyright file"
has '\./usr/lib/tobaro/package-managed$' "the mark that keeps the updater off"
# The interface the service serves to the other tills when the caisse is shared.
has '^-rw-r--r-- root/root .* \./usr/lib/tobaro/web/index\.html$' "the interface for the other tills (web/index.html)"
has '\./usr/lib/tobaro/web/main-[^/]*\.js$' "the interface's main module in web/"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libwebkit2gtk-4.1-0 libgtk-3-0 libsodium23 libcurl4 libsqlite3-0 libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
if command -v desktop-file-validate >/dev/null; then
  dpkg-deb -x "$deb" "$work/x"
  desktop-file-validate "$work/x/usr/share/applications/com.tobaro.standalone.desktop" || fail "desktop entry invalid"
fi

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
if grep -q '^E: ' "$work/lintian.log"; then cat "$work/lintian.log" >&2; fail "lintian reports errors"; fi
echo "lintian: $(grep -c '^W: ' "$work/lintian.log" || true) warning(s), no error"

tar -tzf "$tarball" >"$work/tar-contents"
for f in tobaro/tobaro tobaro/tobaro.sh tobaro/backend/tobaro-server tobaro/icons/128x128.png \
         tobaro/web/index.html; do
  grep -qx "$f" "$work/tar-contents" || fail "the portable archive lacks $f"
done
[[ $(tar -tzvf "$tarball" | awk '$6 == "tobaro/backend/tobaro-server" {print substr($1,1,1)}') == - ]] ||
  fail "the portable archive's service is not a real file"

# ---- the portable archive through the updater ----
"$here/../window/x_session.sh" "$here/portable_update.sh" "$driver" "$here/../support/update_server.py" \
  "$tarball" >"$work/portable.log" 2>&1 || { cat "$work/portable.log" >&2; fail "the updater did not install the portable archive"; }
tail -n 2 "$work/portable.log" | head -n 1

# ---- install, run, purge in a throw-away root ----
cp "$deb" "$work/tobaro.deb"
unshare -m --propagation private bash -s "$work" "$root" "$driver" "$here" <<'INNER'
set -euo pipefail
work=$1 root=$2 driver=$3 here=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
layers="$work/layers"
mkdir -p "$layers"
mount -t tmpfs tmpfs "$layers"
mkdir -p "$layers/upper" "$layers/work" "$layers/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$layers/upper,workdir=$layers/work" "$layers/root"
new="$layers/root"
mount --rbind /proc "$new/proc"; mount --rbind /dev "$new/dev"; mount --rbind /sys "$new/sys"
mount -t tmpfs tmpfs "$new/run"
in_root() { chroot "$new" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

dpkg -s tobaro >/dev/null 2>&1 && fail "tobaro is already installed on this system"
# The manual-page index rebuild that our man page triggers takes minutes and proves nothing here.
rm -f "$new/var/lib/man-db/auto-update"
t0=$(date +%s%N)
in_root dpkg -i "$work/tobaro.deb" >"$work/dpkg-i.log" 2>&1 || { cat "$work/dpkg-i.log" >&2; fail "dpkg -i failed"; }
echo "installed in $(( ($(date +%s%N) - t0) / 1000000 )) ms"
[[ -x "$new/usr/bin/tobaro" ]] || fail "no /usr/bin/tobaro after installing"
before=$(in_root find /usr/lib/tobaro -printf '%p %s %T@\n' | sort)

in_root "$here/../window/x_session.sh" "$here/../window/app_window_test.sh" /usr/lib/tobaro/tobaro \
  >"$work/window.log" 2>&1 || { cat "$work/window.log" >&2; fail "the installed application did not start and close cleanly"; }
sed 's/^/  window: /' "$work/window.log" | tail -n 2

mkdir -p "$new/tmp/tobaro-login-home"
in_root env HOME=/tmp/tobaro-login-home XDG_RUNTIME_DIR=/tmp/tobaro-login-home \
  "$here/../window/x_session.sh" unshare --net bash -c 'ip link set lo up && exec "$@"' _ \
  "$driver" --resources /usr/lib/tobaro --script "$here/login_screen.js" --limit 40 \
  >"$work/login.json" 2>"$work/login.log" || { cat "$work/login.json" "$work/login.log" >&2; fail "no login screen"; }
grep -q '"done": true' "$work/login.json" || fail "no login screen"
echo "login screen shown"

after=$(in_root find /usr/lib/tobaro -printf '%p %s %T@\n' | sort)
[[ "$before" == "$after" ]] || fail "running the application wrote into /usr/lib/tobaro: $(diff <(echo "$before") <(echo "$after") | head -5)"

in_root dpkg --purge tobaro >"$work/dpkg-r.log" 2>&1 || { cat "$work/dpkg-r.log" >&2; fail "dpkg --purge failed"; }
for gone in /usr/lib/tobaro /usr/bin/tobaro /usr/share/applications/com.tobaro.standalone.desktop \
            /usr/share/icons/hicolor/128x128/apps/com.tobaro.standalone.png /usr/share/doc/tobaro; do
  [[ ! -e "$new$gone" && ! -L "$new$gone" ]] || fail "$gone left after purging"
done
in_root dpkg -s tobaro >/dev/null 2>&1 && fail "dpkg still knows tobaro after purging"
echo "purged cleanly"
INNER
dpkg -s tobaro >/dev/null 2>&1 && fail "the real system has tobaro installed"
[[ ! -e /usr/lib/tobaro ]] || fail "the real system was written"
echo "PASS"
