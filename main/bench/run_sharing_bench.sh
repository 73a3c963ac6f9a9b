#!/bin/sh
# Shares a 100 MB GEDCOM file end to end with vesk-cli against a local
# kintrail-server, RUNS times (default 5), each time from a fresh
# configuration (so the file is analysed, compressed and uploaded anew), and
# prints the client's own step times (update --times) with the wall time and
# peak memory of the whole vesk-cli process.
# usage: [RUNS=N] run_sharing_bench.sh BUILD_DIR [WORK_DIR]
set -e
build=${1:?usage: run_sharing_bench.sh BUILD_DIR [WORK_DIR]}
work=${2:-/tmp/sharing-bench}
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
runs=${RUNS:-5}
mkdir -p "$work"
file=$work/bench100.ged
[ -f "$file" ] || python3 "$root/winnow/bench/make_bench_file.py" "$file" 100
server=$build/bin/kintrail-server
cli=$build/bin/vesk-cli
db=$work/bench.sqlite
rm -f "$db" "$db-wal" "$db-shm"
echo secret123 | "$server" --db "$db" --gazetteer none user add bench --password-stdin \
  --town Paris --country FR --lat 48.85 --lon 2.35 >/dev/null
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$server" --listen "127.0.0.1:$port" --db "$db" --gazetteer none 2>"$work/server.log" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
for i in $(seq 50); do grep -q listening "$work/server.log" 2>/dev/null && break; sleep 0.1; done
echo "file: $(stat -c %s "$file") bytes, $(grep -c '^0 @[^@]*@ INDI' "$file") individuals"
for i in $(seq "$runs"); do
  run=$work/run$i
  rm -rf "$run" && mkdir -p "$run"
  printf '<?xml version="1.0" encoding="iso-8859-1"?>\n<veskconfiguration><account><login>bench</login><password>secret123</password></account><server>http://127.0.0.1:%s</server></veskconfiguration>\n' "$port" >"$run/config.xml"
  "$cli" "config=$run/config.xml" share "$file" >/dev/null
  /usr/bin/time -f "run $i: wall %e s, peak %M KB" "$cli" "config=$run/config.xml" update --times \
    2>"$run/err" >"$run/out" || { cat "$run/err"; exit 1; }
  grep -E "times:|list exchange|wall" "$run/err"
  rm -f "$run"/bench100.ged.*
done
grep "uploadfile" "$work/server.log" | tail -n "$runs"
