#!/usr/bin/env bash
# Opening a large file in two builds of ktviewer, side by side: the seconds
# from the program's start until its main window's title names the file
# (the title is set once the file is read and its first person is drawn).
# Runs alternate between the two programs; each run has a settings folder of
# its own. Needs an X display with a window manager (Xvfb and openbox) and
# xdotool.
#   viewer/bench/compare_open.sh BEFORE_KTVIEWER AFTER_KTVIEWER FILE [RUNS]
set -euo pipefail
before=$1 after=$2 file=$3 runs=${4:-5}
[[ -n "${DISPLAY:-}" ]] || { echo "needs DISPLAY" >&2; exit 2; }
name=$(basename "$file")

open_seconds() {
  local program=$1 home
  home=$(mktemp -d)
  local start end pid
  start=$(date +%s.%N)
  HOME=$home XDG_CONFIG_HOME=$home/.config "$program" "$file" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --name "Kintrail Viewer .*$name" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "failed"; rm -rf "$home"; return; }
    sleep 0.02
  done
  end=$(date +%s.%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  echo "$end - $start" | bc
}

printf '%-4s %10s %10s\n' run before after
for ((i = 1; i <= runs; i++)); do
  b=$(open_seconds "$before")
  a=$(open_seconds "$after")
  printf '%-4s %10s %10s\n' "$i" "$b" "$a"
done
