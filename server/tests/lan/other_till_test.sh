#!/usr/bin/env bash
# Another till of the shop, on the shop's network: two network namespaces joined by a veth
# pair stand for the machine running the service (10.200.0.1) and the other till (10.200.0.2).
#   other_till_test.sh PATH/TO/tobaro-server
# Shared on the network (--allow-network, listening on every address like the desktop host
# does), the other till signs in and records a sale, once only, and its page origin is
# accepted; kept on loopback (the default), the other till cannot even connect; a network
# address without the flag is refused at start.
# Needs root (namespaces); exits 77 when it cannot run. Prints "N passed, N failed".
set -uo pipefail
server=$(realpath "${1:?chemin du tobaro-server attendu}")

if [[ $(id -u) -ne 0 ]]; then
  echo "skip: creating network namespaces needs root"
  exit 77
fi
for tool in ip curl; do
  if ! command -v "$tool" >/dev/null; then
    echo "skip: $tool is missing (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

# Names unique to this run, so that two runs side by side never share a namespace.
tag="tbr$$"
ns_shop="${tag}s"
ns_till="${tag}t"
shop_ip=10.200.0.1
till_ip=10.200.0.2
port=8001
work=$(mktemp -d)
service_pid=

cleanup() {
  if [[ -n $service_pid ]]; then kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null; fi
  # Whatever this run started inside its namespaces goes with them.
  for ns in "$ns_shop" "$ns_till"; do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill "$pid" 2>/dev/null; done
  done
  ip netns del "$ns_shop" 2>/dev/null
  ip netns del "$ns_till" 2>/dev/null
  [[ -n ${KEEP:-} ]] || rm -rf "$work"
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
ip -n "$ns_till" addr add "$till_ip/24" dev "${tag}b"
for ns in "$ns_shop" "$ns_till"; do ip -n "$ns" link set lo up; done
ip -n "$ns_shop" link set "${tag}a" up
ip -n "$ns_till" link set "${tag}b" up
set +e

passed=0 failed=0
pass() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; [[ -n ${2:-} ]] && sed 's/^/     /' <<<"$2"; failed=$((failed + 1)); }

in_shop() { ip netns exec "$ns_shop" "$@"; }
in_till() { ip netns exec "$ns_till" "$@"; }
# Bounded: a till that cannot reach the service gives up within seconds.
till_curl() { in_till curl -sS --connect-timeout 3 --max-time 10 "$@"; }
shop_curl() { in_shop curl -sS --connect-timeout 3 --max-time 10 "$@"; }
json_field() { /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)'"$1"')'; }

database="$work/database.sqlite"
storage="$work/storage"
log="$work/service.log"

# start_service LISTEN [FLAGS...]: waits until it answers on loopback (inside its namespace).
start_service() {
  local listen=$1
  shift
  # Not through in_shop: a function put in the background is a subshell, and stopping it
  # would leave the service running.
  ip netns exec "$ns_shop" "$server" serve --listen "$listen" --database "$database" \
    --storage "$storage" "$@" >"$log" 2>&1 &
  service_pid=$!
  for _ in $(seq 1 100); do
    if shop_curl -o /dev/null "http://127.0.0.1:$port/api/health" 2>/dev/null; then return 0; fi
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}
stop_service() {
  kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  service_pid=
}

# --- a network address without the flag is refused ---
out=$(in_shop timeout 10 "$server" serve --listen "$shop_ip:$port" --database "$database" \
  --storage "$storage" 2>&1)
status=$?
if [[ $status -eq 2 ]] && grep -q -- "--allow-network" <<<"$out"; then
  pass "listening on $shop_ip without --allow-network is refused with a French reason"
else
  fail "listening on $shop_ip without --allow-network (exit $status)" "$out"
fi

# --- shared: every address, as the desktop host starts it ---
public_url="http://$shop_ip:$port"
if ! start_service "0.0.0.0:$port" --allow-network --public-url "$public_url"; then
  fail "service shared on the network did not start" "$(cat "$log")"
  echo "$passed passed, $failed failed"
  exit 1
fi

# The first owner is set up from the shop's machine itself (that call is loopback-only).
owner=$(shop_curl -H 'Content-Type: application/json' -X POST \
  "http://127.0.0.1:$port/api/setup/owner" \
  -d '{"name":"Awa Diallo","email":"awa@boutique.test","password":"Secret-2024!","nom":"Boutique Awa","nature_id":1}')
shop_id=$(json_field '["boutique"]["id"]' <<<"$owner" 2>/dev/null)
# The same call from the other till is refused whatever the network share.
refused=$(till_curl -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' -X POST \
  "$public_url/api/setup/owner" -d '{}')
if [[ -n $shop_id && $refused == 403 ]]; then
  pass "first owner set up on the shop's machine; the other till may not (HTTP $refused)"
else
  fail "first owner (other till answered $refused)" "$owner"
fi

token=$(shop_curl -H 'Content-Type: application/json' -X POST "http://127.0.0.1:$port/api/login" \
  -d '{"email":"awa@boutique.test","password":"Secret-2024!"}' | json_field '["access_token"]')
product=$(shop_curl -H "Authorization: Bearer $token" -H "X-Boutique-Id: $shop_id" \
  -F nom=Riz -F quantite=10 -F prix_vente=1500 -F prix_achat=1000 \
  "http://127.0.0.1:$port/api/produits" | json_field '["id"]')
vendeur_out=$(printf 'Vente-2024!\n' | "$server" create-user --database "$database" \
  --name "Moussa Keita" --email moussa@boutique.test --role vendeur --boutique-id "$shop_id" 2>&1)
vendeur_status=$?
[[ -n $product && $vendeur_status -eq 0 ]] || fail "product and seller" "$vendeur_out"

# The other till: signs in at the shop machine's network address, from its own origin.
origin="$public_url"
headers="$work/login-headers"
login=$(till_curl -D "$headers" -H 'Content-Type: application/json' -H "Origin: $origin" \
  -X POST "$public_url/api/login" -d '{"email":"moussa@boutique.test","password":"Vente-2024!"}')
till_token=$(json_field '["access_token"]' <<<"$login" 2>/dev/null)
if [[ -n $till_token ]] && grep -qi "^Access-Control-Allow-Origin: $origin" "$headers"; then
  pass "the other till signs in over the network and its origin is accepted"
else
  fail "sign-in from the other till" "$login
$(cat "$headers" 2>/dev/null)"
fi

today=$(date -u +%Y-%m-%d)
sale=$(cat <<EOF
{"produits":[{"produits":{"id":$product,"nom":"Riz","stock":{"quantite":10}},"prix":1500,
  "surplus_unitaire":0,"remise_unitaire":0,"prix_vendu":1500,"quantite":2,"montant":3000}],
 "montant_total":3000,"date":"$today","remise":0,"surplus":0,"client_nom":"ANONYME",
 "client_numero":"","adresse":"","type_paiement":"contant","moyen_paiement":"especes",
 "montant_recu":3000,"monnaie_rendue":0,"montant_avance":0,"is_proforma":false,
 "offline_id":"off_1765800000000_till2"}
EOF
)
post_sale() {
  till_curl -o "$work/sale.json" -w '%{http_code}' -H "Authorization: Bearer $till_token" \
    -H "X-Boutique-Id: $shop_id" -H 'Content-Type: application/json' -H "Origin: $origin" \
    -X POST "$public_url/api/ventes" -d "$sale"
}
first=$(post_sale)
first_body=$(cat "$work/sale.json" 2>/dev/null)
# The till did not hear the answer and sends the same sale again: still one sale.
second=$(post_sale)
count=$(sqlite3 "$database" "SELECT COUNT(*) FROM ventes" 2>&1)
stock=$(sqlite3 "$database" "SELECT quantite_milliemes FROM stocks WHERE produit_id = $product" 2>&1)
if [[ $first == 201 && $second == 200 && $count == 1 && $stock == 8000 ]]; then
  pass "the other till records a sale over the network, once only when sent twice"
else
  fail "sale from the other till (HTTP $first then $second, $count sale(s), stock $stock)" "$first_body"
fi
stop_service

# --- not shared (the default): loopback only ---
if start_service "127.0.0.1:$port"; then
  till_curl -o /dev/null "$public_url/api/health" 2>"$work/curl.err"
  code=$?
  if [[ $code -eq 7 ]]; then
    pass "not shared, the other till cannot connect (curl: $(tr -d '\n' <"$work/curl.err"))"
  else
    fail "not shared, the other till got through (curl exit $code)" "$(cat "$work/curl.err")"
  fi
  if shop_curl -o /dev/null "http://127.0.0.1:$port/api/health"; then
    pass "not shared, the shop's own machine still reaches its service"
  else
    fail "not shared, loopback does not answer"
  fi
  stop_service
else
  fail "service on loopback did not start" "$(cat "$log")"
fi

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
