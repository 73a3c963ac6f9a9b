#!/bin/sh
# Asks the same searches of two builds of kintrail-server, each on its own copy
# of a benchmark database, and compares the replies byte for byte. The newer
# build brings its copy's schema up to date first (timed).
# Usage: KT_BENCH_DB=bench.db compare_builds.sh OLD_BIN_DIR NEW_BIN_DIR
set -eu
. "$(cd "$(dirname "$0")" && pwd)/compare_searches.sh"
old=${1:?directory of the older kintrail-server and server_bench_seed}
new=${2:?directory of the newer ones}
: "${KT_BENCH_DB:?a SQLite benchmark database}"
work=$(mktemp -d /tmp/kintrail-compare.XXXXXX)
cleanup() {
  for p in $(cat "$work/pids" 2>/dev/null); do kill "$p" 2>/dev/null; done
  sleep 1
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
cp "$KT_BENCH_DB" "$work/old.db"
cp "$KT_BENCH_DB" "$work/new.db"
"$old/kintrail-server" --db "$work/old.db" --gazetteer none stats | grep individuals
/usr/bin/time -f "schema brought up to date: %e s, %M KiB" \
  "$new/kintrail-server" --db "$work/new.db" --gazetteer none stats | grep individuals
"$old/server_bench_seed" "$work/old.db" "$work/oldtokens" --sessions 1 >/dev/null
"$new/server_bench_seed" "$work/new.db" "$work/newtokens" --sessions 1 >/dev/null

start() {  # start BIN_DIR DB LOG: a server in the background; prints its port
  "$1/kintrail-server" --db "$2" --gazetteer none --listen 127.0.0.1:0 >"$work/$3" 2>/dev/null &
  echo $! >>"$work/pids"
  for _ in $(seq 100); do grep -q listening "$work/$3" 2>/dev/null && break; sleep 0.1; done
  sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/$3"
}
oport=$(start "$old" "$work/old.db" old.out)
nport=$(start "$new" "$work/new.db" new.out)
otoken=$(head -1 "$work/oldtokens") ntoken=$(head -1 "$work/newtokens")
compare_searches "$oport" "$otoken" "$nport" "$ntoken"
