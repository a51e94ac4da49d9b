#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL cluster for the server tests.
#   pg_cluster.sh start DIR   initdb, serve on a Unix socket only, write the URL to DIR/url
#   pg_cluster.sh stop DIR    stop it and remove it
# The cluster lives in DIR/cluster, or in a folder under /tmp when the "postgres" user cannot
# reach DIR (a tree under /root) or the socket path would be too long for the system.
# As root the cluster runs as the "postgres" user (initdb refuses root).
# PG_CLUSTER_DURABLE=1 keeps fsync on (load measurements); tests run without it.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?state folder}

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [[ -z "$bin" || ! -x "$bin/initdb" ]]; then
  echo "pg_cluster: no PostgreSQL server binaries under /usr/lib/postgresql/*/bin" >&2
  exit 1
fi
if [[ $(id -u) -eq 0 ]]; then
  as=(runuser -u postgres --)
  user=postgres
else
  as=()
  user=$(id -un)
fi

stop() {
  [[ -f "$dir/cluster_path" ]] || return 0
  local cluster
  cluster=$(cat "$dir/cluster_path")
  if [[ -f "$cluster/data/postmaster.pid" ]]; then
    "${as[@]}" "$bin/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  [[ "$cluster" != "$dir/cluster" ]] && rm -rf "$cluster"
  rm -rf "$dir"
}

case "$action" in
  start)
    stop
    rm -rf "$dir"
    mkdir -p "$dir"
    cluster="$dir/cluster"
    mkdir -p "$cluster"
    [[ ${#as[@]} -gt 0 ]] && chown "$user" "$cluster"
    if ! "${as[@]}" test -w "$cluster" || (( ${#cluster} > 80 )); then
      rm -rf "$cluster"
      cluster=$(mktemp -d /tmp/wardrobe-pg.XXXXXX)
      [[ ${#as[@]} -gt 0 ]] && chown "$user" "$cluster"
    fi
    echo "$cluster" >"$dir/cluster_path"
    "${as[@]}" "$bin/initdb" -D "$cluster/data" -A trust -U "$user" -E UTF8 --no-sync \
      >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    # Only a Unix socket in the private folder: no TCP port to collide with anything. The port
    # number still names the socket file.
    port=$(( 20000 + RANDOM % 20000 ))
    sync="-c fsync=off"
    [[ "${PG_CLUSTER_DURABLE:-0}" == 1 ]] && sync=""
    "${as[@]}" "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
      -o "-c listen_addresses='' -k $cluster -p $port -c max_connections=500 $sync -c shared_buffers=128MB" \
      start >/dev/null || { cat "$cluster/server.log" >&2; exit 1; }
    echo "postgresql:///postgres?host=$cluster&port=$port&user=$user" >"$dir/url"
    echo "pg_cluster: running, $(cat "$dir/url")"
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: pg_cluster.sh start|stop DIR" >&2
    exit 2
    ;;
esac
