#!/usr/bin/env bash
# Sales through haproxy onto several tobaro-server instances sharing one PostgreSQL cluster,
# with one instance killed (kill -9) in the middle of the run; then every sale the clients
# were told was recorded is looked up in the database.
#
#   server/bench/hosted_load.sh [--database postgresql://USER@127.0.0.1:PORT/DB] [--seconds 20]
#                               [--connections 32] [--accounts 10] [--products 50] [--sqlite]
#                               [--keep]
#
# Without --database a throw-away cluster is started (scripts/pg-cluster.sh) with the
# production durability settings (fsync, synchronous_commit on). Runs, each on instances
# started for it behind a haproxy generated for it (plain HTTP on loopback, health checks
# every 200 ms), each with its own accounts and tills:
#   1. one instance;  2. two instances;  3. two instances, one killed halfway;
#   4. for comparison, the SQLite edition alone (tobaro_sale_load without --target).
# With --sqlite, or when the service has no PostgreSQL support, run 1 only, on one SQLite
# file, then 4: the plumbing without the kill.
#
# Checks, per run: every sale answered 201 (or 200 "duplicate" to a retry) is stored exactly
# once, with its total; no stored sale of the run is partial (its lines sum to its total, it
# has all of them and its invoice). Ends with one table; exits 1 when a check fails.
# Whatever happens, everything it started is stopped (instances, haproxy, cluster).
#
# Binaries: TOBARO_SERVER_BIN (default build/bin/tobaro-server) and TOBARO_SALE_LOAD (default
# build/cmake/server/tobaro_sale_load); build them with
#   cmake --build --preset default --target tobaro-server tobaro_sale_load
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
server=${TOBARO_SERVER_BIN:-$root/build/bin/tobaro-server}
sale_load=${TOBARO_SALE_LOAD:-$root/build/cmake/server/tobaro_sale_load}

database=""
seconds=20
connections=32
accounts=10
products=50
force_sqlite=0
keep=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --database) database=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --connections) connections=$2; shift 2 ;;
    --accounts) accounts=$2; shift 2 ;;
    --products) products=$2; shift 2 ;;
    --sqlite) force_sqlite=1; shift ;;
    --keep) keep=1; shift ;;
    *) echo "option inconnue : $1" >&2; exit 2 ;;
  esac
done
for tool in "$server" "$sale_load"; do
  [[ -x $tool ]] || { echo "introuvable : $tool (voir l'en-tête du script)" >&2; exit 2; }
done
command -v haproxy >/dev/null || { echo "haproxy n'est pas installé" >&2; exit 2; }

work=$(mktemp -d /tmp/tobaro-hosted-load.XXXXXX)
chmod 755 "$work"
pids=()
cluster=""
cleanup() {
  local status=$?
  for pid in "${pids[@]}"; do
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [[ -n $cluster ]]; then bash "$root/scripts/pg-cluster.sh" stop "$cluster" || true; fi
  if [[ $keep -eq 1 || $status -ne 0 ]]; then
    echo "journaux et fichiers : $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The system's interpreter starts in a tenth of the time of a version manager's shim.
python=$(command -v /usr/bin/python3 || command -v python3)
free_port() {
  "$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# Forgets a process this script no longer has to stop.
forget() {
  local gone=$1 kept=()
  for pid in "${pids[@]}"; do [[ $pid == "$gone" ]] || kept+=("$pid"); done
  pids=("${kept[@]}")
}

wait_health() {
  local port=$1 log=$2
  for _ in $(seq 1 300); do
    if curl -sf --max-time 1 "http://127.0.0.1:$port/api/health" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "le port $port ne répond pas ; journal :" >&2
  tail -n 30 "$log" >&2
  return 1
}

# start_instance NAME DATABASE: sets started_pid and started_port (not in a subshell: the
# cleanup must know every process).
start_instance() {
  local name=$1 db=$2
  started_port=$(free_port)
  "$server" serve --listen "127.0.0.1:$started_port" --database "$db" --storage "$work/$name" \
    --log-level warn >"$work/$name.log" 2>&1 &
  started_pid=$!
  pids+=("$started_pid")
  wait_health "$started_port" "$work/$name.log"
}

# start_haproxy NAME PORT...: a proxy on a free loopback port in front of the instances;
# sets started_pid and started_port. Same rules as deploy/haproxy/haproxy.cfg, without TLS.
start_haproxy() {
  local name=$1; shift
  local port i=0
  port=$(free_port)
  started_port=$port
  {
    printf 'global\n    maxconn 2000\n'
    printf 'defaults\n    mode http\n    option forwardfor\n    timeout connect 1s\n'
    printf '    timeout client 60s\n    timeout server 60s\n    timeout http-keep-alive 10s\n'
    printf 'frontend f\n    bind 127.0.0.1:%s\n    default_backend instances\n' "$port"
    printf 'backend instances\n    balance roundrobin\n'
    printf '    option httpchk GET /api/health\n    http-check expect status 200\n'
    printf '    default-server check inter 200ms fall 2 rise 2\n'
    printf '    retry-on conn-failure\n    retries 2\n    option redispatch 1\n'
    for backend in "$@"; do
      i=$((i + 1))
      printf '    server i%s 127.0.0.1:%s\n' "$i" "$backend"
    done
  } >"$work/$name.cfg"
  haproxy -f "$work/$name.cfg" -db >"$work/$name.log" 2>&1 &
  started_pid=$!
  pids+=("$started_pid")
  wait_health "$port" "$work/$name.log"
}

# run_tracked OUT ERR COMMAND...: runs the command in the background, its output to the two
# files, and waits for it, so that a signal reaches the cleanup at once rather than after the
# command ends (the cleanup stops it too). The redirections are the command's own: on the
# function they would also catch the cleanup's messages.
run_tracked() {
  local out=$1 err=$2
  shift 2
  "$@" >"$out" 2>"$err" &
  local pid=$! status=0
  pids+=("$pid")
  wait "$pid" || status=$?
  forget "$pid"
  return "$status"
}

stop_pids() {
  for pid in "$@"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    forget "$pid"
  done
}

# --- The database ---
pg=0
if [[ $force_sqlite -eq 0 ]] && "$server" serve --help 2>&1 | grep -qi postgres; then pg=1; fi
if [[ -n $database && $pg -eq 0 && $database == postgresql://* ]]; then
  echo "ce tobaro-server ne connaît pas PostgreSQL : --database $database impossible" >&2
  exit 2
fi
if [[ $pg -eq 1 ]]; then
  command -v psql >/dev/null || { echo "psql n'est pas installé" >&2; exit 2; }
  if [[ -z $database ]]; then
    cluster="$work/cluster"
    address=$(bash "$root/scripts/pg-cluster.sh" start "$cluster")
    # The throw-away cluster starts without durability, by command-line options that no
    # setting can override: restarted with the same options less those, the figures are
    # those of production (fsync, full pages and synchronous commits on).
    pg_port=$(cat "$cluster/port")
    as_pg=()
    if [[ $(id -u) -eq 0 ]]; then as_pg=(runuser -u postgres --); fi
    "${as_pg[@]}" "${PG_BIN:-/usr/lib/postgresql/15/bin}/pg_ctl" -D "$cluster/data" -w -t 60 \
      -l "$cluster/server.log" -m fast restart -o \
      "-p $pg_port -k $cluster -c listen_addresses=127.0.0.1 -c max_connections=300 -c shared_buffers=128MB" \
      >/dev/null
    psql "$address/postgres" -X -q -v ON_ERROR_STOP=1 -c "CREATE DATABASE tobaro_bench" >/dev/null
    durable=$(psql "$address/postgres" -X -A -t -c \
      "SELECT string_agg(setting, ',' ORDER BY name) FROM pg_settings WHERE name IN ('fsync', 'full_page_writes', 'synchronous_commit')")
    [[ $durable == on,on,on ]] || { echo "grappe non durable : $durable" >&2; exit 1; }
    database="$address/tobaro_bench"
  fi
  edition="PostgreSQL"
else
  database="$work/tobaro.sqlite"
  edition="SQLite"
fi

# sql_values FILE: one number per line, the answers of FILE's queries, on the run's database.
# FILE holds "-- ACK" where the acknowledged sales are loaded into table `acquittees`.
sql_values() {
  local file=$1 ack=$2
  if [[ $pg -eq 1 ]]; then
    sed "s|-- ACK|CREATE TEMP TABLE acquittees (offline_id TEXT, statut INTEGER, total INTEGER, lignes INTEGER);\n\\\\copy acquittees FROM '$ack' WITH (FORMAT csv)|" "$file" |
      psql "$database" -X -q -A -t -v ON_ERROR_STOP=1
  else
    sed "s|-- ACK|ATTACH '$database' AS service;\nCREATE TABLE acquittees (offline_id TEXT, statut INTEGER, total INTEGER, lignes INTEGER);\n.import --csv '$ack' acquittees|" "$file" |
      sqlite3 -batch "$work/acquittees-$RANDOM.sqlite"
  fi
}

# check_run TAG ACK: prints "manquantes doublons total_faux partielles sans_accuse acquittees".
check_run() {
  local tag=$1 ack=$2
  cat >"$work/check-$tag.sql" <<SQL
-- ACK
SELECT COUNT(*) FROM acquittees a
  WHERE NOT EXISTS (SELECT 1 FROM ventes v WHERE v.offline_id = a.offline_id);
SELECT COUNT(*) FROM (SELECT offline_id FROM ventes WHERE offline_id LIKE '$tag-%'
  GROUP BY offline_id HAVING COUNT(*) > 1) d;
SELECT COUNT(*) FROM acquittees a JOIN ventes v ON v.offline_id = a.offline_id
  WHERE v.montant_total <> a.total;
SELECT COUNT(*) FROM ventes v WHERE v.offline_id LIKE '$tag-%' AND (
  (SELECT COUNT(*) FROM detail_ventes d WHERE d.vente_id = v.id) <> 10
  OR (SELECT COALESCE(SUM(d.montant_total), 0) FROM detail_ventes d WHERE d.vente_id = v.id)
     <> v.montant_total
  OR NOT EXISTS (SELECT 1 FROM factures f WHERE f.id = v.id));
SELECT COUNT(*) FROM ventes v WHERE v.offline_id LIKE '$tag-%'
  AND NOT EXISTS (SELECT 1 FROM acquittees a WHERE a.offline_id = v.offline_id);
SELECT COUNT(*) FROM acquittees;
SQL
  sql_values "$work/check-$tag.sql" "$ack" | tr '\n' ' '
}

rows=()
failures=0

# run_hosted TAG LABEL INSTANCES KILL: one run; appends its row to the table.
run_hosted() {
  local tag=$1 label=$2 count=$3 kill=$4
  local instance_pids=() instance_ports=() proxy_pid proxy_port
  for i in $(seq 1 "$count"); do
    start_instance "$tag-instance$i" "$database"
    instance_pids+=("$started_pid"); instance_ports+=("$started_port")
  done
  start_haproxy "$tag-haproxy" "${instance_ports[@]}"
  proxy_pid=$started_pid proxy_port=$started_port

  local args=(--target "127.0.0.1:$proxy_port" --database "$database" --accounts "$accounts"
              --products "$products" --connections "$connections" --seconds "$seconds"
              --tag "$tag" --acknowledged "$work/$tag.csv" --server "$server")
  if [[ $kill -eq 1 ]]; then
    # The last instance dies halfway; the tills carry on through the other.
    args+=(--kill-pid "${instance_pids[-1]}" --kill-at "$(awk -v s="$seconds" 'BEGIN{print s/2}')")
  fi
  echo "== $label" >&2
  local status=0
  run_tracked "$work/$tag.out" "$work/$tag.err" "$sale_load" "${args[@]}" || status=$?
  grep -v '^resultat' "$work/$tag.out" >&2 || true
  if [[ ! -s $work/$tag.csv ]]; then
    cat "$work/$tag.err" >&2
    echo "$label : aucune vente acquittée" >&2
    failures=$((failures + 1))
    stop_pids "$proxy_pid" "${instance_pids[@]}"
    return
  fi
  if [[ $kill -eq 1 ]]; then forget "${instance_pids[-1]}"; wait "${instance_pids[-1]}" 2>/dev/null || true; fi
  stop_pids "$proxy_pid" "${instance_pids[@]}"

  local result checks
  result=$(grep '^resultat' "$work/$tag.out" | sed 's/^resultat //')
  checks=$(check_run "$tag" "$work/$tag.csv")
  local missing doubled wrong partial unacked acked
  read -r missing doubled wrong partial unacked acked <<<"$checks"
  local verdict="ok"
  if [[ $status -ne 0 || $missing -ne 0 || $doubled -ne 0 || $wrong -ne 0 || $partial -ne 0 ]]; then
    verdict="ÉCHEC"
    failures=$((failures + 1))
  fi
  echo "   contrôle : $acked acquittées ; manquantes $missing, en double $doubled, total faux $wrong, partielles $partial, enregistrées sans réponse $unacked" >&2
  # key=value pairs of the load tool's last line.
  local -A r=()
  for pair in $result; do r[${pair%%=*}]=${pair#*=}; done
  rows+=("$(printf '%-34s %9s %8s %8s %9s  %s' "$label" "${r[ventes_s]}" "${r[p50]}" "${r[p99]}" "${r[reprises]}" "$verdict")")
  if [[ $kill -eq 1 ]]; then
    rows+=("$(printf '%-34s %9s %8s %8s' "   avant l'arrêt (0–${r[tue_a]} s)" "${r[avant_s]}" "" "${r[avant_p99]}")")
    rows+=("$(printf '%-34s %9s %8s %8s' "   après l'arrêt" "${r[apres_s]}" "${r[apres_p50]}" "${r[apres_p99]}")")
    rows+=("$(printf '%-34s %9s %8s %8s' "   après la bascule (arrêt + 2 s)" "${r[stable_s]}" "" "${r[stable_p99]}")")
    rows+=("   erreurs vues par les caisses, toutes reprises avec le même offline_id :")
    rows+=("   $(grep '^Tentatives' "$work/$tag.out")")
  fi
}

stamp=$(date +%H%M%S)
if [[ $pg -eq 1 ]]; then
  run_hosted "un$stamp" "PostgreSQL, 1 instance" 1 0
  run_hosted "deux$stamp" "PostgreSQL, 2 instances" 2 0
  run_hosted "panne$stamp" "PostgreSQL, 2 instances, kill -9" 2 1
else
  run_hosted "un$stamp" "SQLite, 1 instance derrière haproxy" 1 0
fi

echo "== SQLite, édition autonome (sans haproxy)" >&2
run_tracked "$work/autonome.out" "$work/autonome.err" "$sale_load" --server "$server" \
  --connections "$connections" --seconds "$seconds" --lines 10 || failures=$((failures + 1))
standalone=$(head -n 1 "$work/autonome.out")
echo "$standalone" >&2
rate=$(sed -nE 's/.* ([0-9]+) ventes\/s.*/\1/p' <<<"$standalone")
p50=$(sed -nE 's/.*p50 ([0-9.]+) ms.*/\1/p' <<<"$standalone")
p99=$(sed -nE 's/.*p99 ([0-9.]+) ms.*/\1/p' <<<"$standalone")
rows+=("$(printf '%-34s %9s %8s %8s %9s  %s' "SQLite autonome, 1 processus" "$rate" "$p50" "$p99" "-" "-")")

echo
echo "Ventes de 10 lignes, $connections connexions, $seconds s par essai, $accounts comptes ; base : $edition"
printf '%-34s %9s %8s %8s %9s  %s\n' "configuration" "ventes/s" "p50 ms" "p99 ms" "reprises" "contrôle"
printf '%s\n' "${rows[@]}"
[[ $failures -eq 0 ]]
