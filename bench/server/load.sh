#!/usr/bin/env bash
# Load test of wardrobe-server on loopback: requests per second and p50/p99 latency of
# "Login", "GetData", "ServerSave" and "BuyOkigae" with 64 keep-alive connections, on SQLite
# and on PostgreSQL, each against the same server's /healthz and against nginx serving a
# 60-byte file in the same run; then GetData and BuyOkigae through nginx in front of three
# servers on the PostgreSQL database, against one server reached directly. Not part of CTest: run it by hand after a build.
#   bench/server/load.sh [SECONDS]        (default 10 seconds per measurement)
# On SQLite the disk's own commit rate (one synced transaction at a time) is measured beside
# the server's, as the bound its purchases are compared with.
# Needs wrk, nginx, curl and sqlite3 (./scripts/setup --bench) and build/bin/wardrobe-server.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-10}
connections=64
wrk_threads=${WRK_THREADS:-4}
server=$root/build/bin/wardrobe-server
here=$root/bench/server
work=$root/build/bench-server
for tool in wrk nginx curl sqlite3; do
  command -v "$tool" >/dev/null || { echo "load.sh: $tool is missing (./scripts/setup --bench)" >&2; exit 1; }
done
[[ -x "$server" ]] || { echo "load.sh: build wardrobe-server first" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/www"
chmod 755 "$work" "$work/www"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [[ -f "$work/nginx.pid" ]] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  "$root/tests/server/pg_cluster.sh" stop "$work/pg" >/dev/null 2>&1 || true
}
trap cleanup EXIT

free_port() {
  local p
  while :; do
    p=$(( 30000 + RANDOM % 20000 ))
    (echo >/dev/tcp/127.0.0.1/$p) 2>/dev/null || { echo $p; return; }
  done
}

# --- nginx with a 60-byte file ----------------------------------------------------------------
printf '%060d' 0 >"$work/www/file60"
chmod 644 "$work/www/file60"
start_nginx() {
nginx_port=$(free_port)
cat >"$work/nginx.conf" <<CONF
worker_processes 4;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 1000000;
  keepalive_timeout 60;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" 2>/dev/null
}
for _ in 1 2 3 4 5; do start_nginx && break; done

run_wrk() {  # url endpoint accounts [offset] -> "rps=... p50_ms=... p99_ms=... failed=... socket_errors=..."
  local out
  out=$(wrk -t"$wrk_threads" -c"$connections" -d"${seconds}s" --latency -s "$here/shop.lua" "$1" \
        -- "$2" "${3:--}" "$wrk_threads" "${4:-0}" | grep '^RESULT' || true)
  echo "${out#RESULT }"
}
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

# The machine may be busy with other work, so each endpoint is measured right after its two
# baselines, and its ratios are taken against those.
measure() {  # backend endpoint accounts port
  local health nginx_result result
  health=$(run_wrk "http://127.0.0.1:$4/healthz" GET)
  nginx_result=$(run_wrk "http://127.0.0.1:$nginx_port/file60" GET)
  result=$(run_wrk "http://127.0.0.1:$4/" "$2" "$3")
  local h n r
  h=$(echo "$health" | field rps)
  n=$(echo "$nginx_result" | field rps)
  r=$(echo "$result" | field rps)
  printf '%-9s %-11s %s | /healthz rps=%s (%s%%) | nginx rps=%s (%s%%)\n' "$1" "$2" "$result" \
    "$h" "$(awk -v a="$r" -v b="$h" 'BEGIN { printf "%.1f", 100 * a / b }')" \
    "$n" "$(awk -v a="$r" -v b="$n" 'BEGIN { printf "%.1f", 100 * a / b }')" | tee -a "$work/results.txt"
  echo "           /healthz: $health" | tee -a "$work/results.txt"
  echo "           nginx:    $nginx_result" | tee -a "$work/results.txt"
}

call() {  # port endpoint body
  curl -s --data "$3" "http://127.0.0.1:$1/Marble00/Shop/$2.php"
}
json_field() { sed -n "s/.*\"$1\":\"\{0,1\}\([^\",}]*\).*/\1/p"; }

prepare_accounts() {  # port count file: logs each new account in and writes its one-time pass
  local port=$1 n=$2 file=$3 ids=$4
  : >"$file"
  : >"$ids"
  for ((i = 0; i < n; i++)); do
    local made user pass id one
    made=$(call "$port" CreateUser "version=1&app=17")
    user=$(echo "$made" | json_field UserId)
    pass=$(echo "$made" | json_field Pass)
    id=$(printf '%016d%s' "$user" "$pass")
    one=$(call "$port" Login "version=1&app=17&IdPass=$id" | json_field pass)
    echo "${id:0:16}$one" >>"$file"
    echo "$user" >>"$ids"
  done
}

# Starts a server on a free port and sets started_port. Rate limits are off: every request
# comes from one address.
start_server() {  # name url [flags...]
  local name=$1 url=$2
  shift 2
  "$server" serve --listen 127.0.0.1:0 --db "$url" --limit-create 0 --limit-login 0 \
    --limit-code 0 --max-connections-per-address 0 "$@" >"$work/$name.out" 2>"$work/$name.log" &
  pids+=($!)
  started_port=
  for _ in $(seq 100); do
    started_port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/$name.out")
    [[ -n "$started_port" ]] && return
    sleep 0.1
  done
  echo "load.sh: the $name server did not start:" >&2
  cat "$work/$name.log" >&2
  exit 1
}

bench_backend() {  # name url
  local name=$1 url=$2 port
  "$server" admin --db "$url" seed "$root/content/server/seed.json" 2>/dev/null
  # Five thousand one-coin outfits, so that every BuyOkigae of the run is a real purchase.
  {
    echo '{"outfits": ['
    for ((i = 0; i < 5000; i++)); do
      printf '{"id": %d, "kind": 3, "no": %d, "coin": 1}%s\n' $((10000 + i)) $((100 + i)) \
        "$([[ $i -lt 4999 ]] && echo ,)"
    done
    echo ']}'
  } >"$work/outfits.json"
  "$server" admin --db "$url" seed "$work/outfits.json" 2>/dev/null
  # One database session per client.
  start_server "$name" "$url" --db-sessions 64
  port=$started_port

  prepare_accounts "$port" 64 "$work/$name-login-pass" "$work/$name-login-ids"
  # Login takes the 48-character login id: a second set of accounts, so that the logins of
  # that run do not replace the passes the other runs use.
  : >"$work/$name-login-ids48"
  for ((i = 0; i < 64; i++)); do
    made=$(call "$port" CreateUser "version=1&app=17")
    printf '%016d%s\n' "$(echo "$made" | json_field UserId)" "$(echo "$made" | json_field Pass)" \
      >>"$work/$name-login-ids48"
  done
  while read -r user; do
    "$server" admin --db "$url" grant-coins "$user" 1000000000 >/dev/null 2>&1
  done <"$work/$name-login-ids"

  measure "$name" Login "$work/$name-login-ids48" "$port"
  measure "$name" GetData "$work/$name-login-pass" "$port"
  measure "$name" ServerSave "$work/$name-login-pass" "$port"
  if [[ $name == sqlite ]]; then
    echo "sqlite    disk commit rate: $(commit_rate) synced commits/s (one writer), just before:" | tee -a "$work/results.txt"
  fi
  measure "$name" BuyOkigae "$work/$name-login-pass" "$port"
  kill "${pids[-1]}" 2>/dev/null || true
}

# The production layout (server/deploy/nginx): three servers on one database behind nginx with
# the shipped proxy settings, against one server reached directly, on GetData and BuyOkigae.
bench_cluster() {  # name url
  local name=$1 url=$2 ports=() upstream="" i port cluster_port
  for i in 1 2 3; do
    start_server "$name-cluster$i" "$url" --db-sessions 21 --trusted-proxy 127.0.0.1 --log-requests 0
    port=$started_port
    ports+=("$port")
    upstream+="    server 127.0.0.1:$port;"$'\n'
  done
  cluster_port=$(free_port)
  mkdir -p "$work/cluster"
  cat >"$work/cluster/nginx.conf" <<CONF
worker_processes 4;
pid $work/cluster/nginx.pid;
error_log $work/cluster/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  upstream wardrobe_servers {
$upstream    keepalive 64;
  }
  server {
    listen 127.0.0.1:$cluster_port;
    include $root/server/deploy/nginx/wardrobe-proxy.conf;
  }
}
CONF
  nginx -c "$work/cluster/nginx.conf" -p "$work/cluster"
  for endpoint in GetData BuyOkigae; do
    local direct through
    direct=$(run_wrk "http://127.0.0.1:${ports[0]}/" "$endpoint" "$work/$name-login-pass" 1500)
    through=$(run_wrk "http://127.0.0.1:$cluster_port/" "$endpoint" "$work/$name-login-pass" 3000)
    printf '%-9s %-11s nginx + 3 servers: %s | 1 server direct: %s (%s%%)\n' "$name" "$endpoint" \
      "$through" "$direct" "$(awk -v a="$(echo "$through" | field rps)" -v b="$(echo "$direct" | field rps)" \
        'BEGIN { printf "%.1f", 100 * a / b }')" | tee -a "$work/results.txt"
  done
  kill "$(cat "$work/cluster/nginx.pid")" 2>/dev/null || true
  for i in 1 2 3; do kill "${pids[-$i]}" 2>/dev/null || true; done
}

commit_rate() {  # synced commits a second of one writer on the disk of $work
  local n=2000 db="$work/commits.db" start end
  rm -f "$db"*
  sqlite3 "$db" "PRAGMA journal_mode=WAL;" "CREATE TABLE t (v INTEGER);" >/dev/null
  { echo "PRAGMA synchronous=FULL;"
    for ((i = 0; i < n; i++)); do echo "BEGIN IMMEDIATE; INSERT INTO t VALUES ($i); COMMIT;"; done
  } >"$work/commits.sql"
  start=$(date +%s.%N)
  sqlite3 "$db" <"$work/commits.sql"
  end=$(date +%s.%N)
  awk -v n=$n -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", n / (b - a) }'
}

: >"$work/results.txt"
bench_backend sqlite "sqlite:$work/wardrobe.db"
PG_CLUSTER_DURABLE=1 "$root/tests/server/pg_cluster.sh" start "$work/pg" >/dev/null
pg_admin=$(cat "$work/pg/url")
psql "$pg_admin" -qc "CREATE DATABASE wardrobe_load" 2>/dev/null || \
  runuser -u postgres -- psql "$pg_admin" -qc "CREATE DATABASE wardrobe_load"
bench_backend postgres "${pg_admin/\/postgres\?//wardrobe_load?}"
bench_cluster postgres "${pg_admin/\/postgres\?//wardrobe_load?}"

echo
echo "results: $work/results.txt"
