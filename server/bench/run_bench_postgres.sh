#!/bin/sh
# The load benchmark of run_bench.sh on PostgreSQL: a SQLite benchmark database
# (KT_BENCH_DB, seeded by run_bench.sh) is migrated into a throwaway cluster
# (timed), every search of a list is compared between the two, then pings and
# searches are measured with 1 and 2 server processes on one port.
# Usage: KT_BENCH_DB=bench.db run_bench_postgres.sh BUILD_DIR [SECONDS]
# The cluster keeps PostgreSQL's durable defaults (fsync, synchronous commit)
# with 1 GB of shared buffers; run as root it runs as nobody. With
# KT_PG_HOST naming the socket folder of a running cluster (user kintrail),
# a database kintrail_bench_run is made afresh there instead. KT_LOCK, when
# set, prefixes each timed load (e.g. "flock /tmp/kintrail-heavy.lock").
set -eu
build=${1:?build directory}
seconds=${2:-10}
: "${KT_BENCH_DB:?a SQLite benchmark database}"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/compare_searches.sh"
bindir=$(dirname "$(command -v initdb 2>/dev/null || ls /usr/lib/postgresql/*/bin/initdb | tail -1)")
as_owner=""
[ "$(id -u)" = 0 ] && as_owner="runuser -u nobody --"
work=$(mktemp -d /tmp/kintrail-pgbench.XXXXXX)
chmod 755 "$work"
[ -n "$as_owner" ] && chown nobody "$work"
stop_servers() {
  for p in $(cat "$work/pids" 2>/dev/null); do kill "$p" 2>/dev/null; done
  sleep 1
  : >"$work/pids"
}
cleanup() {
  stop_servers
  [ -z "${KT_PG_HOST:-}" ] && $as_owner "$bindir/pg_ctl" -D "$work/data" -m fast -w stop >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
ninja -C "$build" server_bench_seed kintrail-server >/dev/null
psql=$(ls "$bindir/psql" /usr/lib/postgresql/*/bin/psql 2>/dev/null | head -1)
if [ -n "${KT_PG_HOST:-}" ]; then
  host=$KT_PG_HOST database=kintrail_bench_run
  "$psql" -h "$host" -U kintrail -d postgres -qc "DROP DATABASE IF EXISTS $database WITH (FORCE)" \
    -c "CREATE DATABASE $database TEMPLATE template0 ENCODING 'UTF8'"
else
  host=$work database=postgres
  $as_owner "$bindir/initdb" -D "$work/data" -U kintrail -A trust -E UTF8 --locale=C >/dev/null
  $as_owner "$bindir/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
    -o "-k $work -c listen_addresses= -c shared_buffers=1GB -c max_connections=100" start >/dev/null
fi
uri="postgresql:///$database?host=$host&user=kintrail"
cp "$KT_BENCH_DB" "$work/bench.db"
"$build/bin/kintrail-server" --db "$work/bench.db" --gazetteer none stats | grep individuals
echo "== migration (load average $(cut -d' ' -f1-3 /proc/loadavg))"
/usr/bin/time -f "migrate: %e s, %M KiB" "$build/bin/kintrail-server" migrate --from "sqlite:$work/bench.db" --to "$uri"
"$psql" -h "$host" -U kintrail -d "$database" -qc "VACUUM ANALYZE"

start() {  # start DB LOG [EXTRA...]: a server in the background; prints its port
  db=$1 log=$2
  shift 2
  "$build/bin/kintrail-server" --db "$db" --gazetteer none "$@" >"$work/$log" 2>/dev/null &
  echo $! >>"$work/pids"
  for _ in $(seq 100); do grep -q listening "$work/$log" 2>/dev/null && break; sleep 0.1; done
  sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/$log"
}

echo "== every search compared after the migration"
"$build/bin/server_bench_seed" "$work/bench.db" "$work/tokens" --sessions 1 >/dev/null
"$build/bin/server_bench_seed" "$uri" "$work/pgtokens" --sessions 1 >/dev/null
sport=$(start "$work/bench.db" sqlite.out --listen 127.0.0.1:0)
pport=$(start "$uri" pg.out --listen 127.0.0.1:0)
stoken=$(head -1 "$work/tokens") ptoken=$(head -1 "$work/pgtokens")
compare_searches "$sport" "$stoken" "$pport" "$ptoken"
stop_servers

"$build/bin/server_bench_seed" "$uri" "$work/tokens" --sessions 200 >/dev/null
export KT_TOKENS="$work/tokens"
# Two processes share the processors: each gets half of them for its
# network threads and workers (with the defaults they starve the database).
half=$(( $(nproc) / 2 ))
[ "$half" -ge 1 ] || half=1
for processes in 1 2; do
  share=""
  [ "$processes" = 2 ] && share="--threads $half --workers $half"
  # shellcheck disable=SC2086
  port=$(start "$uri" p1.out --listen 127.0.0.1:0 --reuse-port $share)
  # shellcheck disable=SC2086
  [ "$processes" = 2 ] && start "$uri" p2.out --listen "127.0.0.1:$port" --reuse-port $share >/dev/null
  url="http://127.0.0.1:$port"
  echo "== $processes process(es): pings, 64 connections, ${seconds}s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  ${KT_LOCK:-} wrk -t2 -c64 -d"${seconds}s" -s "$here/ping.lua" "$url"
  for years in "0 10000" "1700 1750"; do
    for name in COMMON RARE; do
      echo "== $processes process(es): genealogist search $name, years $years, 8 connections, ${seconds}s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
      sleep 3
      KT_NAME=$name KT_YEARS=$years ${KT_LOCK:-} wrk -t2 -c8 -d"${seconds}s" --latency -s "$here/search.lua" "$url"
    done
  done
  stop_servers
done
