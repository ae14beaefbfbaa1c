#!/usr/bin/env bash
# Checks the deployment recipe's files with the tools that will read them:
#   deploy/check.sh [PATH/TO/tobaro-server]
# - haproxy -c on haproxy.cfg, with a throw-away self-signed certificate in place of the real one;
# - systemd-analyze verify on the units (programs pointed at real files), when available;
# - PostgreSQL 15 parses tobaro.conf (postgres -C on a throw-away data folder), when installed;
# - the backup script dumps a throw-away cluster, the dump restores as the recipe says, old
#   dumps go and a failed dump leaves nothing;
# - the unit's ExecStart, expanded the way systemd does with server.env.example, starts the
#   service and it answers /api/health (on a temporary SQLite file in place of the cluster),
#   with its CORS origins; the haproxy configuration in front of it redirects, serves TLS,
#   health-checks, redispatches what never reached an instance and never replays what did;
# - every variable the units use is given by server.env.example; the backup script parses.
# Prints one line per check and "N passed, N failed, N skipped"; exits 1 on a failure, 77 when
# nothing could be checked.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=${1:+$(realpath "$1")}
pg_bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
work=$(mktemp -d)
pids=()
stop_cluster=0
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  if [[ $stop_cluster -eq 1 ]]; then bash "$here/../scripts/pg-cluster.sh" stop "$work/cluster"; fi
  [[ -n ${KEEP:-} ]] || rm -rf "$work"
}
trap cleanup EXIT

# The system's interpreter starts in a tenth of the time of a version manager's shim.
python=$(command -v /usr/bin/python3 || command -v python3)
free_port() {
  "$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

passed=0 failed=0 skipped=0
pass() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; [[ -n ${2:-} ]] && sed 's/^/     /' <<<"$2"; failed=$((failed + 1)); }
skip() { echo "skip $1 ($2)"; skipped=$((skipped + 1)); }

# --- haproxy ---
if command -v haproxy >/dev/null && command -v openssl >/dev/null; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost \
    -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
  cat "$work/cert.pem" "$work/key.pem" >"$work/tobaro.pem"
  sed "s|/etc/haproxy/certs/tobaro.pem|$work/tobaro.pem|" "$here/haproxy/haproxy.cfg" >"$work/haproxy.cfg"
  if out=$(haproxy -c -f "$work/haproxy.cfg" 2>&1) && ! grep -q WARNING <<<"$out"; then
    pass "haproxy.cfg is valid, without warnings"
  else
    fail "haproxy.cfg" "$out"
  fi
else
  skip "haproxy.cfg" "haproxy or openssl missing"
fi

# --- systemd units ---
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$work/units"
  program=${server:-/bin/true}
  for unit in tobaro-server@.service tobaro-backup.service tobaro-backup.timer; do
    sed -e "s|/usr/local/bin/tobaro-server|$program|" \
        -e "s|/usr/local/lib/tobaro/tobaro-backup.sh|$here/backup/tobaro-backup.sh|" \
        "$here/systemd/$unit" >"$work/units/$unit"
  done
  # Each unit alone: verify follows a timer to its service, so they are given together.
  if out=$(cd "$work/units" && systemd-analyze verify tobaro-server@8101.service \
      tobaro-backup.service tobaro-backup.timer 2>&1) && [[ -z $out ]]; then
    pass "systemd units verify cleanly"
  else
    fail "systemd units" "$out"
  fi
else
  skip "systemd units" "systemd-analyze missing"
fi

# --- PostgreSQL settings ---
if [[ -x $pg_bin/postgres ]]; then
  as_pg() { if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi; }
  mkdir -p "$work/pg"
  [[ $(id -u) -eq 0 ]] && chown postgres: "$work/pg"
  chmod 755 "$work"
  cp "$here/postgresql/tobaro.conf" "$work/tobaro.conf" && chmod 644 "$work/tobaro.conf"
  if as_pg "$pg_bin/initdb" -D "$work/pg/data" -U postgres --no-sync >/dev/null 2>&1; then
    echo "include '$work/tobaro.conf'" >>"$work/pg/data/postgresql.conf"
    # -C parses every file and prints the value, or names the setting it cannot take.
    if out=$(as_pg "$pg_bin/postgres" -D "$work/pg/data" -C idle_in_transaction_session_timeout 2>&1) &&
        [[ $out == 30000 ]]; then
      pass "tobaro.conf is accepted by PostgreSQL 15"
    else
      fail "tobaro.conf" "$out"
    fi
  else
    skip "tobaro.conf" "initdb failed"
  fi
else
  skip "tobaro.conf" "PostgreSQL 15 not installed"
fi

# --- Environment file against the units ---
declare -A given=()
while IFS='=' read -r name _; do
  [[ $name =~ ^[A-Z_][A-Z0-9_]*$ ]] && given[$name]=1
done <"$here/env/server.env.example"
missing=()
for unit in "$here"/systemd/*.service; do
  for name in $(grep -E '^Exec' "$unit" -A6 | grep -oE '\$\{?[A-Z_][A-Z0-9_]*' | tr -d '${' | sort -u); do
    [[ -n ${given[$name]:-} ]] || missing+=("$(basename "$unit"): $name")
  done
done
for name in DB_CONNECTION DB_HOST DB_PORT DB_DATABASE DB_USERNAME DB_PASSWORD; do
  [[ -n ${given[$name]:-} ]] || missing+=("server.env.example: $name")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  pass "server.env.example gives every variable the units use"
else
  fail "server.env.example" "$(printf '%s\n' "${missing[@]}")"
fi

# The account commands get their settings by sourcing the file in a shell (deploy/README.md).
if out=$(env -i sh -c 'set -a; . "$1"; set +a; [ -n "$DB_PASSWORD" ] && [ -n "$TOBARO_SERVE_OPTIONS" ]' \
    sh "$here/env/server.env.example" 2>&1) && [[ -z $out ]]; then
  pass "server.env.example reads the same in a shell"
else
  fail "server.env.example in a shell" "$out"
fi

if out=$(sh -n "$here/backup/tobaro-backup.sh" 2>&1); then
  pass "tobaro-backup.sh parses"
else
  fail "tobaro-backup.sh" "$out"
fi

# --- Backup and restore, on a throw-away cluster ---
if [[ -x $pg_bin/pg_ctl ]] && command -v pg_dump >/dev/null && command -v pg_restore >/dev/null; then
  cluster="$work/cluster"
  if address=$(bash "$here/../scripts/pg-cluster.sh" start "$cluster" 2>"$work/cluster.err"); then
    stop_cluster=1
    port=${address##*:}
    # The recipe's role and database, and a few rows of the kind the service writes.
    psql "$address/postgres" -X -q -v ON_ERROR_STOP=1 \
      -c "CREATE ROLE tobaro LOGIN PASSWORD 'essai'" \
      -c "CREATE DATABASE tobaro OWNER tobaro ENCODING 'UTF8' TEMPLATE template0" >/dev/null
    psql "postgresql://tobaro@127.0.0.1:$port/tobaro" -X -q -v ON_ERROR_STOP=1 \
      -c "CREATE TABLE ventes (id INTEGER PRIMARY KEY, client_nom TEXT, montant_total BIGINT)" \
      -c "INSERT INTO ventes SELECT g, 'Client n°' || g || ' « Aïssata »', g * 1000 FROM generate_series(1, 500) g" >/dev/null
    mkdir -p "$work/backups"
    touch -d '20 days ago' "$work/backups/tobaro-20000101T000000Z.dump"
    backup_env=(env -i PATH="$PATH" DB_HOST=127.0.0.1 DB_PORT="$port" DB_DATABASE=tobaro
                DB_USERNAME=tobaro DB_PASSWORD=essai TOBARO_BACKUP_DIR="$work/backups"
                TOBARO_BACKUP_KEEP_DAYS=14)
    out=$("${backup_env[@]}" sh "$here/backup/tobaro-backup.sh" 2>&1)
    dumps=("$work"/backups/tobaro-2*.dump)
    restored=""
    if [[ ${#dumps[@]} -eq 1 && ${dumps[0]} != *20000101* ]]; then
      psql "$address/postgres" -X -q -c "CREATE DATABASE tobaro_verif OWNER tobaro" >/dev/null
      pg_restore --no-owner --role=tobaro --exit-on-error --single-transaction \
        -d "postgresql://postgres@127.0.0.1:$port/tobaro_verif" "${dumps[0]}" 2>>"$work/cluster.err" &&
        restored=$(psql "postgresql://tobaro@127.0.0.1:$port/tobaro_verif" -X -A -t \
          -c "SELECT COUNT(*), SUM(montant_total), MAX(client_nom) FROM ventes")
    fi
    if [[ $restored == "500|125250000|Client n°99 « Aïssata »" ]] && ! ls "$work"/backups/.*partial >/dev/null 2>&1; then
      pass "tobaro-backup.sh dumps, restores whole, drops old dumps"
    else
      fail "tobaro-backup.sh" "$out"$'\n'"dumps: ${dumps[*]}"$'\n'"restored: $restored"$'\n'"$(cat "$work/cluster.err")"
    fi
    # A dump that fails leaves nothing under a backup's name.
    before=$(ls "$work/backups" | wc -l)
    if ! "${backup_env[@]}" DB_DATABASE=absente sh "$here/backup/tobaro-backup.sh" >/dev/null 2>&1 &&
        [[ $(ls -A "$work/backups" | wc -l) -eq $before ]]; then
      pass "tobaro-backup.sh leaves no file behind when the dump fails"
    else
      fail "tobaro-backup.sh after a failed dump" "$(ls -A "$work/backups")"
    fi
  else
    skip "backup and restore" "no throw-away cluster: $(head -c 200 "$work/cluster.err")"
  fi
else
  skip "backup and restore" "PostgreSQL 15 or its client not installed"
fi

# --- The instance's command line, as systemd builds it ---
if [[ -n $server && -x $server ]]; then
  port=$(free_port)
  mkdir -p "$work/state"
  # systemd's rules: "${X}" is one word (even inside a word), a bare "$X" splits on spaces,
  # %i is the instance name, "\" at a line end continues the line.
  mapfile -t argv < <("$python" - "$here/systemd/tobaro-server@.service" "$here/env/server.env.example" \
      "$port" "$server" "$work/state" <<'PY'
import re, sys
unit, envfile, port, server, state = sys.argv[1:]
env = {}
for line in open(envfile):
    line = line.strip()
    if line and not line.startswith('#') and '=' in line:
        k, v = line.split('=', 1)
        if len(v) >= 2 and v[0] == v[-1] and v[0] in '"\'':
            v = v[1:-1]
        env[k] = v
env['TOBARO_LISTEN_HOST'] = '127.0.0.1'
text = open(unit).read().replace('\\\n', ' ')
line = next(l for l in text.splitlines() if l.startswith('ExecStart='))[len('ExecStart='):]
line = line.replace('%i', port).replace('/var/lib/tobaro/' + port, state)
out = []
for word in line.split():
    m = re.fullmatch(r'\$([A-Z_][A-Z0-9_]*)', word)
    if m:
        out.extend(env.get(m.group(1), '').split())
    else:
        out.append(re.sub(r'\$\{([A-Z_][A-Z0-9_]*)\}', lambda g: env.get(g.group(1), ''), word))
out[0] = server
print('\n'.join(out))
PY
  )
  # The example's database settings name the production cluster: a temporary file stands in.
  env -u DB_CONNECTION DB_DATABASE="$work/state/db.sqlite" "${argv[@]}" >"$work/serve.log" 2>&1 &
  pids+=($!)
  health=""
  for _ in $(seq 1 100); do
    health=$(curl -s --max-time 1 "http://127.0.0.1:$port/api/health" 2>/dev/null) && [[ -n $health ]] && break
    sleep 0.1
  done
  if [[ $health == *'"status":"ok"'* ]]; then
    pass "the unit's command line starts an instance that answers /api/health"
  else
    fail "the unit's command line" "$(printf '%q ' "${argv[@]}")"$'\n'"$(cat "$work/serve.log")"
  fi
  # With one instance per machine, TOBARO_LISTEN_HOST is the machine's private address, which
  # the service refuses to listen on unless told it is meant to be reached from the network.
  if printf '%s\n' "${argv[@]}" | grep -qx -- --allow-network; then
    pass "the unit's command line allows listening beyond loopback (--allow-network)"
  else
    fail "the unit's command line lacks --allow-network" "$(printf '%q ' "${argv[@]}")"
  fi
  # The origins the example allows get their CORS answer from the instance itself (haproxy
  # passes it through), preflight included.
  for origin in tobaro://localhost $(grep -oE -- '--allow-origin +[^ "]+' "$here/env/server.env.example" | awk '{print $2}'); do
    allowed=$(curl -s --max-time 2 -o /dev/null -D - -X OPTIONS -H "Origin: $origin" \
      -H 'Access-Control-Request-Method: POST' "http://127.0.0.1:$port/api/ventes" |
      tr -d '\r' | grep -i '^access-control-allow-origin:' | cut -d' ' -f2)
    answer=$(curl -s --max-time 2 -o /dev/null -D - -H "Origin: $origin" "http://127.0.0.1:$port/api/health" |
      tr -d '\r' | grep -i '^access-control-allow-origin:' | cut -d' ' -f2)
    if [[ $allowed == "$origin" && $answer == "$origin" ]]; then
      pass "CORS: $origin is allowed"
    else
      fail "CORS: $origin" "preflight: '${allowed}', answer: '${answer}'"
    fi
  done

  # The recipe's haproxy in front of it, on loopback ports. The second server's traffic goes
  # to a closed port while its health checks go to the live instance: it stays in the
  # rotation, so the requests sent to it must be redispatched (the instance never got them),
  # not answered 503. A wrong health check would take the live instance out as well.
  if [[ -f $work/tobaro.pem ]] && curl -s --max-time 1 "http://127.0.0.1:$port/api/health" >/dev/null; then
    http_port=$(free_port)
    https_port=$(free_port)
    closed_port=$(free_port)
    sed -e "s|^\( *bind \):80\b|\1127.0.0.1:$http_port|" \
        -e "s|^\( *bind \):443 |\1127.0.0.1:$https_port |" \
        -e "s|/etc/haproxy/certs/tobaro.pem|$work/tobaro.pem|" \
        -e "s|^\( *server app1 \).*|\1127.0.0.1:$port|" \
        -e "s|^\( *server app2 \).*|\1127.0.0.1:$closed_port port $port|" \
        -e '/^ *\(user\|group\|daemon\|log \/dev\/log\)/d' \
        "$here/haproxy/haproxy.cfg" >"$work/haproxy-live.cfg"
    haproxy -f "$work/haproxy-live.cfg" -db >"$work/haproxy.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 50); do
      curl -s --max-time 1 -o /dev/null "http://127.0.0.1:$http_port/" && break
      sleep 0.05
    done
    sleep 0.5  # the first health checks
    codes=""
    for _ in 1 2 3 4; do
      codes+=$(curl -sk --max-time 5 -o /dev/null -w '%{http_code} ' "https://127.0.0.1:$https_port/api/health")
    done
    redirect=$(curl -s --max-time 2 -o /dev/null -w '%{http_code} %{redirect_url}' \
      "http://127.0.0.1:$http_port/api/health")
    cors=$(curl -sk --max-time 2 -o /dev/null -D - -X OPTIONS -H 'Origin: tobaro://localhost' \
      -H 'Access-Control-Request-Method: POST' "https://127.0.0.1:$https_port/api/ventes" |
      tr -d '\r' | grep -i '^access-control-allow-origin:' | cut -d' ' -f2)
    # A request that reached an instance is never sent again by haproxy: a stand-in instance
    # that reads each request and drops the connection without answering takes app2's place.
    # Of two sales posted, the one it swallowed must come back as 502 to the till (which
    # repeats it with its offline_id), not be replayed on the live instance.
    kill "${pids[-1]}" 2>/dev/null; wait "${pids[-1]}" 2>/dev/null
    cat >"$work/dropper.py" <<'PY'
import socket, sys
port, log = int(sys.argv[1]), sys.argv[2]
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", port)); s.listen(16)
open(log + ".ready", "w").close()
while True:
    c, _ = s.accept()
    data = c.recv(65536)
    if data:
        with open(log, "a") as f: f.write(data.split(b"\r\n", 1)[0].decode() + "\n")
    c.close()
PY
    "$python" "$work/dropper.py" "$closed_port" "$work/dropped" &
    pids+=($!)
    for _ in $(seq 1 100); do [[ -e $work/dropped.ready ]] && break; sleep 0.05; done
    haproxy -f "$work/haproxy-live.cfg" -db >>"$work/haproxy.log" 2>&1 &
    pids+=($!)
    sleep 0.5
    posted=""
    for _ in 1 2; do
      posted+=$(curl -sk --max-time 5 -o /dev/null -w '%{http_code} ' -X POST \
        -H 'Content-Type: application/json' --data '{"offline_id":"verif-1"}' \
        "https://127.0.0.1:$https_port/api/ventes")
    done
    posted=$(tr ' ' '\n' <<<"$posted" | sort | tr '\n' ' ')
    swallowed=$(grep -c 'POST /api/ventes' "$work/dropped" 2>/dev/null || true)
    if [[ $posted == " 401 502 " && $swallowed == 1 ]]; then
      pass "haproxy.cfg: a request that reached an instance is not replayed"
    else
      fail "haproxy.cfg replays" "answers: $posted; requests the dropping instance read: $swallowed"
    fi

    if [[ $redirect == "301 https://127.0.0.1:$http_port/api/health" && $codes == "200 200 200 200 " &&
          $cors == tobaro://localhost ]]; then
      pass "haproxy.cfg: HTTP redirected to HTTPS, TLS served, health checked, undelivered requests redispatched, CORS passed through"
    else
      fail "haproxy.cfg in front of an instance" "redirect: $redirect; answers: $codes; CORS: $cors"$'\n'"$(tail -n 5 "$work/haproxy.log")"
    fi
  fi
else
  skip "the unit's command line" "no tobaro-server given"
fi

echo "$passed passed, $failed failed, $skipped skipped"
if [[ $failed -gt 0 ]]; then exit 1; fi
if [[ $passed -eq 0 ]]; then exit 77; fi
exit 0
