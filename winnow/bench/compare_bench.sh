#!/bin/sh
# Times two builds of the library taking turns, run by run, so that a slow
# spell of a shared machine falls on both: for each measurement, RUNS rounds
# (default 7) of both files, each by the old build and then the new one.
# Each round holds the heavy-work lock only for its own four runs. Prints
# every run, then the best wall-clock and processor time of each.
# usage: [RUNS=N] [LOCK=file] compare_bench.sh OLD_BUILD_DIR NEW_BUILD_DIR [WORK_DIR]
set -e
old=${1:?usage: compare_bench.sh OLD_BUILD_DIR NEW_BUILD_DIR [WORK_DIR]}
new=${2:?usage: compare_bench.sh OLD_BUILD_DIR NEW_BUILD_DIR [WORK_DIR]}
work=${3:-/tmp/winnow-bench}
here=$(cd "$(dirname "$0")" && pwd)
lock=${LOCK:-/tmp/kintrail-heavy.lock}
mkdir -p "$work"
[ -f "$work/bench100.ged" ] || python3 "$here/make_bench_file.py" "$work/bench100.ged" 100
[ -f "$work/bench200.ged" ] || python3 "$here/make_bench_file.py" "$work/bench200.ged" 200
runs=${RUNS:-7}
round() {  # one round of a measurement: both files, both builds
  for f in "$work/bench100.ged" "$work/bench200.ged"; do
    for build in old new; do
      if [ $build = old ]; then bench=$old/bin/winnow_bench; else bench=$new/bin/winnow_bench; fi
      if [ "$1" = desc ]; then line=$("$bench" desc "$f" KROOT); else line=$("$bench" "$1" "$f"); fi
      echo "$build $line load $(cut -d' ' -f1 /proc/loadavg)"
    done
  done
}
if [ "$4" = --round ]; then
  round "$5"
  exit 0
fi
log=$work/compare.txt
: > "$log"
for mode in ${MODES:-read-keep read summary desc}; do
  for i in $(seq "$runs"); do
    flock "$lock" "$0" "$old" "$new" "$work" --round "$mode"
  done
done | tee "$log"
echo "--- best of $runs: wall-clock s / processor s, old and new, 100 MB then 200 MB file"
awk '{
  build = $1; mode = $2; big = ($3 ~ /bench200/);
  if (!match($0, /cpu [0-9.]+ s/)) next;
  cpu = substr($0, RSTART + 4, RLENGTH - 6) + 0;
  if (match($0, / in [0-9.]+ s/)) wall = substr($0, RSTART + 4, RLENGTH - 6) + 0;
  else if (match($0, /, [0-9.]+ s \(cpu/)) wall = substr($0, RSTART + 2, RLENGTH - 8) + 0;
  key = mode SUBSEP big SUBSEP build;
  if (!(key in bw) || wall < bw[key]) bw[key] = wall;
  if (!(key in bc) || cpu < bc[key]) bc[key] = cpu;
  if (match($0, /peak [0-9]+ MB/)) peak[key] = substr($0, RSTART + 5, RLENGTH - 8);
  if (!(mode in seen)) { seen[mode] = 1; order[++n] = mode }
}
END {
  for (i = 1; i <= n; ++i) for (big = 0; big <= 1; ++big) {
    m = order[i]; o = m SUBSEP big SUBSEP "old"; w = m SUBSEP big SUBSEP "new";
    printf "%-10s %s  old %.3f / %.3f  new %.3f / %.3f  (%+.1f %% wall, %+.1f %% cpu)", m, big ? "200 MB" : "100 MB",
           bw[o], bc[o], bw[w], bc[w], 100 * (bw[w] / bw[o] - 1), 100 * (bc[w] / bc[o] - 1);
    if (o in peak) printf "  peak %s MB / %s MB", peak[o], peak[w];
    printf "\n";
  }
}' "$log"
