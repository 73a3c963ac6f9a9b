#!/bin/sh
# Genealogist searches with spelling variants beside the exact ones, on SQLite
# and on PostgreSQL, in one run: KT_NAME (COMMON by default, whose spellings
# KOMMON and CHOMON the seed makes ranks 2 and 3), exact and with
# variants='1', without years and with 1700-1750, 8 connections, with wrk.
# A SQLite benchmark database (KT_BENCH_DB, seeded by run_bench.sh) is copied
# and migrated into a throwaway cluster (PostgreSQL's durable defaults, 1 GB
# of shared buffers; run as root it runs as nobody).
# Usage: KT_BENCH_DB=bench.db run_variants.sh BUILD_DIR [SECONDS]
set -eu
build=${1:?build directory}
seconds=${2:-10}
: "${KT_BENCH_DB:?a SQLite benchmark database}"
name=${KT_NAME:-COMMON}
here=$(cd "$(dirname "$0")" && pwd)
bindir=$(dirname "$(command -v initdb 2>/dev/null || ls /usr/lib/postgresql/*/bin/initdb | tail -1)")
as_owner=""
[ "$(id -u)" = 0 ] && as_owner="runuser -u nobody --"
work=$(mktemp -d /tmp/kintrail-variants.XXXXXX)
chmod 755 "$work"
[ -n "$as_owner" ] && chown nobody "$work"
cleanup() {
  set +e  # every step of the cleanup runs, whatever the one before gave
  for p in $(cat "$work/pids" 2>/dev/null); do kill "$p" 2>/dev/null; done
  sleep 1
  $as_owner "$bindir/pg_ctl" -D "$work/data" -m fast -w stop >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
ninja -C "$build" server_bench_seed kintrail-server >/dev/null
$as_owner "$bindir/initdb" -D "$work/data" -U kintrail -A trust -E UTF8 --locale=C >/dev/null
$as_owner "$bindir/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
  -o "-k $work -c listen_addresses= -c shared_buffers=1GB -c max_connections=100" start >/dev/null
uri="postgresql:///postgres?host=$work&user=kintrail"
cp "$KT_BENCH_DB" "$work/bench.db"
# Opening once brings the schema up to date (the sound codes of every
# surname are filled then) before anything is timed.
/usr/bin/time -f "schema step: %e s" "$build/bin/kintrail-server" --db "$work/bench.db" --gazetteer none stats |
  grep individuals
/usr/bin/time -f "migrate: %e s, %M KiB" "$build/bin/kintrail-server" migrate --from "sqlite:$work/bench.db" --to "$uri"
psql=$(ls "$bindir/psql" /usr/lib/postgresql/*/bin/psql 2>/dev/null | head -1)
"$psql" -h "$work" -U kintrail -d postgres -qc "VACUUM ANALYZE"
"$build/bin/server_bench_seed" "$work/bench.db" "$work/sqlite.tokens" --sessions 200 >/dev/null
"$build/bin/server_bench_seed" "$uri" "$work/pg.tokens" --sessions 200 >/dev/null

for storage in sqlite pg; do
  db=$work/bench.db
  [ "$storage" = pg ] && db=$uri
  "$build/bin/kintrail-server" --db "$db" --gazetteer none --listen 127.0.0.1:0 >"$work/$storage.out" 2>/dev/null &
  echo $! >>"$work/pids"
  for _ in $(seq 100); do grep -q listening "$work/$storage.out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/$storage.out")
  url="http://127.0.0.1:$port"
  token=$(head -1 "$work/$storage.tokens")
  for variants in 0 1; do
    echo "== $storage: reply of $name, variants=$variants"
    curl -s -X POST -b "KTSESSION=$token" --data-binary \
      "<getrows page='1'><params lastname=\"$name\" minyear='0' maxyear='10000' variants='$variants'/></getrows>" \
      "$url/worldsearch/searchgenealogists.asp" | head -c 300; echo
  done
  for years in "0 10000" "1700 1750"; do
    for variants in 0 1; do
      echo "== $storage: genealogist search $name, years $years, variants=$variants, 8 connections, ${seconds}s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
      sleep 3  # let the previous run's queued requests drain
      KT_TOKENS="$work/$storage.tokens" KT_NAME=$name KT_YEARS=$years KT_VARIANTS=$variants \
        wrk -t2 -c8 -d"${seconds}s" --latency -s "$here/search.lua" "$url"
    done
  done
  kill "$(tail -1 "$work/pids")"
  : >"$work/pids"
done
