#!/usr/bin/env bash
# Where the GSHHG shoreline crosses a short line from a coastal town towards
# the sea, by gmt select at the resolution and minimum area of each picture:
# the table activemap/tests/placement.csv, against which the placement test
# checks the rendered pictures (no GMT needed at test time). Run by hand:
#   activemap/maps/placement_table.sh > activemap/tests/placement.csv
set -euo pipefail

# picture resolution min_area step_degrees
settings() {
  case $1 in
    WORLD) echo "i 500 0.01" ;;
    *) echo "h 30 0.001" ;;
  esac
}

echo "# picture,place,longitude,latitude,direction,crossing_longitude,crossing_latitude"
while IFS=, read -r picture place lon lat dir; do
  [[ -z "$picture" || "$picture" == \#* ]] && continue
  read -r res area step < <(settings "$picture")
  dx=0 dy=0
  case $dir in N) dy=1 ;; S) dy=-1 ;; E) dx=1 ;; W) dx=-1 ;; esac
  # Points from the town outwards, each with its index; land ones are kept.
  kept=$(awk -v x="$lon" -v y="$lat" -v dx="$dx" -v dy="$dy" -v s="$step" \
    'BEGIN { for (i = 0; i <= 1500; i++) printf "%.5f %.5f %d\n", x + dx * i * s, y + dy * i * s, i }' |
    gmt select -Ns/k/s/k/s -D"$res" -A"$area" -fg -o2)
  first_water=$(awk 'BEGIN { want = 0 } { if ($1 + 0 != want) { print want; found = 1; exit } want++ }
    END { if (!found) print want }' <<<"$kept")
  if [[ "$first_water" == 0 ]]; then
    echo "warning: $place starts in the water" >&2
    continue
  fi
  # The shoreline lies between the last land sample and the first water one.
  awk -v p="$picture" -v n="$place" -v x="$lon" -v y="$lat" -v d="$dir" -v dx="$dx" -v dy="$dy" \
    -v s="$step" -v i="$first_water" \
    'BEGIN { printf "%s,%s,%s,%s,%s,%.4f,%.4f\n", p, n, x, y, d, x + dx * (i - 0.5) * s, y + dy * (i - 0.5) * s }'
done <<'PLACES'
WORLD,Vik,-19.0,63.5,S
WORLD,Lima,-77.0,-12.05,W
WORLD,Virginia Beach,-76.3,36.85,E
WORLD,Sydney,150.9,-33.85,E
WORLD,Cape Town,18.6,-33.92,W
WORLD,Rio de Janeiro,-43.3,-22.8,S
WORLD,Choshi,140.5,35.74,E
WORLD,Perth,116.0,-31.95,W
WORLD,Nouakchott,-15.8,18.09,W
WORLD,Paris,2.35,48.85,N
EUROPE,Mimizan,-1.1,44.2,W
EUROPE,Lisbon,-9.10,38.75,W
EUROPE,Tel Aviv,34.85,32.08,W
EUROPE,Helsinki,24.94,60.20,S
EUROPE,Le Havre,0.15,49.50,W
EUROPE,Genoa,8.93,44.42,S
northAm,Virginia Beach,-76.05,36.85,E
northAm,San Francisco,-122.44,37.76,W
northAm,Myrtle Beach,-78.95,33.70,E
northAm,Chicago,-87.70,41.88,E
northAm,Newport,-123.95,44.63,W
AUSTRALIA,Perth,115.86,-31.95,W
AUSTRALIA,Darwin,130.86,-12.44,N
AUSTRALIA,Gold Coast,153.30,-28.00,E
AUSTRALIA,Adelaide,138.62,-34.93,W
PLACES
