#!/usr/bin/env bash
# shared_till_test.sh DRIVER SCRIPT BIN_DIR WEB_DIR: the owner shares the caisse on the shop's
# network while the application runs. Two network namespaces joined by a veth pair stand for
# the shop's machine (10.200.0.1) and another till (10.200.0.2). The application (the page
# driver: the shipped host and interface) runs on the shop's machine, its installation holding
# the built interface in web/ beside backend/; its page switches the share on through the
# host's bridge (SCRIPT), the same call the owner's switch makes. Then the other till loads
# the interface at http://10.200.0.1:8001/ and the service accepts its origin; the page takes
# the share back and the other till can no longer connect, the window never having restarted.
# Runs inside x_session.sh. Needs root (namespaces); exits 77 when it cannot run.
set -uo pipefail
driver=$(realpath "$1") script=$(realpath "$2") bin=$(realpath "$3") web=$(realpath "$4")

if [[ $(id -u) -ne 0 ]]; then echo "SKIP: network namespaces need root"; exit 77; fi
for tool in ip curl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
[[ -f "$web/index.html" ]] || { echo "FAIL: no built interface in $web"; exit 1; }

tag="tbs$$"
ns_shop="${tag}s" ns_till="${tag}t"
shop_ip=10.200.0.1 port=8001
address="http://$shop_ip:$port"
work=$(mktemp -d)
driver_pid=

cleanup() {
  [[ -n $driver_pid ]] && kill "$driver_pid" 2>/dev/null && wait "$driver_pid" 2>/dev/null
  for ns in "$ns_shop" "$ns_till"; do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill "$pid" 2>/dev/null; done
  done
  ip netns del "$ns_shop" 2>/dev/null
  ip netns del "$ns_till" 2>/dev/null
  # The web engine's helpers may still be writing their caches for a moment.
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" 2>/dev/null; }
}
trap cleanup EXIT
trap 'exit 1' INT TERM

set -e
ip netns add "$ns_shop"
ip netns add "$ns_till"
ip link add "${tag}a" type veth peer name "${tag}b"
ip link set "${tag}a" netns "$ns_shop"
ip link set "${tag}b" netns "$ns_till"
ip -n "$ns_shop" addr add "$shop_ip/24" dev "${tag}a"
ip -n "$ns_till" addr add "10.200.0.2/24" dev "${tag}b"
for ns in "$ns_shop" "$ns_till"; do ip -n "$ns" link set lo up; done
ip -n "$ns_shop" link set "${tag}a" up
ip -n "$ns_till" link set "${tag}b" up

# The installation: the service in backend/, the built interface in web/.
install="$work/install"
mkdir -p "$install/backend"
ln -s "$(readlink -f "$bin/tobaro-server")" "$install/backend/tobaro-server"
cp -R "$web" "$install/web"
set +e

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_CONFIG_HOME="$work/home/.config" \
       XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
data="$XDG_DATA_HOME/com.tobaro.standalone"

fail() {
  echo "FAIL: $*" >&2
  for f in page.json driver.log; do [[ -s "$work/$f" ]] && tail -n 20 "$work/$f" | sed "s/^/  $f: /" >&2; done
  [[ -f "$data/logs/tobaro_startup.log" ]] && tail -n 15 "$data/logs/tobaro_startup.log" | sed 's/^/  startup: /' >&2
  exit 1
}
till_curl() { ip netns exec "$ns_till" curl -sS --connect-timeout 2 --max-time 10 "$@"; }

started=$(date +%s%N)
ip netns exec "$ns_shop" "$driver" --resources "$install" --script "$script" --limit 120 \
  >"$work/page.json" 2>"$work/driver.log" &
driver_pid=$!

# The other till, until the shop's machine answers it with the interface.
served=
for _ in $(seq 1 600); do
  kill -0 "$driver_pid" 2>/dev/null || fail "the application ended before sharing"
  if till_curl -o "$work/index.html" "$address/" 2>/dev/null && cmp -s "$work/index.html" "$web/index.html"; then
    served=1
    break
  fi
  sleep 0.1
done
[[ -n $served ]] || fail "the other till never got the interface at $address/"
echo "ok   the other till loads the interface at $address/ ($(( ($(date +%s%N) - started) / 1000000 )) ms after start)"

main=$(grep -o 'main-[A-Za-z0-9]*\.js' "$web/index.html" | head -n 1)
code=$(till_curl -o /dev/null -w '%{http_code}' "$address/$main")
[[ -n $main && $code == 200 ]] || fail "the interface's main module $main answered $code"
headers=$(till_curl -D - -o /dev/null -H "Origin: $address" "$address/api/health")
grep -qi "^Access-Control-Allow-Origin: $address" <<<"$headers" ||
  fail "the service does not accept the other till's origin after the restart: $headers"
echo "ok   its main module loads and the service accepts its origin"

echo 1 >"$install/web/etape.txt"
closed=
for _ in $(seq 1 300); do
  till_curl -o /dev/null "$address/api/health" 2>/dev/null
  if [[ $? -eq 7 ]]; then closed=1; break; fi
  sleep 0.1
done
[[ -n $closed ]] || fail "the share taken back, the other till still connects"
echo "ok   the share taken back, the other till can no longer connect"
# The page's signal to finish: a listener on the shop machine's loopback.
mkdir -p "$work/end"
ip netns exec "$ns_shop" python3 -m http.server --bind 127.0.0.1 --directory "$work/end" 8002 \
  >/dev/null 2>&1 &

wait "$driver_pid"
status=$?
driver_pid=
((status == 0)) || fail "the page did not complete (driver exit $status)"
# The driver's last answer follows the application's own log lines on standard output.
answer=$(sed -n '/^{$/,$p' "$work/page.json" | python3 -c \
  'import json,sys; a=json.load(sys.stdin); print(a["shared"]["address"], a["shared"]["shared"], a["local"]["shared"])')
[[ $answer == "$address/ True False" ]] || fail "the bridge answered: $answer"
grep -qx 'partager=non' "$data/partage-reseau.conf" || fail "the setting file says: $(cat "$data/partage-reseau.conf")"
log=$(cat "$data/logs/tobaro_startup.log")
grep -q "les autres caisses ouvrent $address/" <<<"$log" || fail "no share line in the startup log"
[[ $(grep -c 'Redémarrage du serveur local' <<<"$log") -eq 2 ]] || fail "expected two restarts in the startup log"
echo "PASS"
