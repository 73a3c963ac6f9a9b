#!/usr/bin/env bash
# Renders the map pictures of the map control from the GSHHG shorelines,
# borders and rivers with GMT: activemap/images/{WORLD,northAm,EUROPE,AUSTRALIA}.jpg.
# Each picture covers exactly the extent the control gives it, linear in
# longitude and latitude (plate carrée).
#
# Run by hand when the pictures change; the build only copies the JPEGs.
#   apt-get install -y gmt gmt-gshhg-high ghostscript
#   activemap/maps/make_maps.sh [OUTPUT_FOLDER]     (default activemap/images)
#
# How: gmt coast on a page exactly the size of the map (-JX with the exact
# -R, no frame, no margin, so nothing is cropped), rasterised by psconvert
# at three times the final size without anti-aliasing of the graphics (-Qg1:
# with it, faint seams show between the filled pieces of land) and scaled
# down by Ghostscript (DownScaleFactor), which gives smooth coastlines.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:-$here/../images}
command -v gmt >/dev/null || { echo "needs GMT: apt-get install gmt gmt-gshhg-high ghostscript" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Calm colours that white, orange and red markers stand out on.
sea=176/199/214
land=222/215/193
coast=0.5p,104/132/150
border=0.55p,150/128/108
state=0.35p,184/170/150
river=0.45p,132/168/196
quality=88

# render NAME WIDTH WEST EAST SOUTH NORTH RESOLUTION MIN_AREA_KM2 [EXTRA COAST OPTIONS...]
# With SCALE=2 in the environment, NAME@2x.jpg: the same page drawn with
# twice the pixels (lines as wide on a screen of pixel ratio 2).
render() {
  local name=$1 width=$2 west=$3 east=$4 south=$5 north=$6 resolution=$7 area=$8
  local scale=${SCALE:-1} suffix=
  [[ $scale == 1 ]] || suffix=@${scale}x
  shift 8
  local height
  height=$(awk -v w="$width" -v a="$west" -v b="$east" -v s="$south" -v n="$north" \
    'BEGIN { printf "%d", w * (n - s) / (b - a) + 0.5 }')
  # One pixel of the final picture is 1/100 inch; rendered at 300 dpi, then
  # each 3 × 3 block averaged.
  local page_w page_h
  page_w=$(awk -v w="$width" 'BEGIN { printf "%.2f", w / 100 }')
  page_h=$(awk -v h="$height" 'BEGIN { printf "%.2f", h / 100 }')
  gmt pscoast -R"$west/$east/$south/$north" -JX"${page_w}i/${page_h}i" \
    -D"$resolution" -A"$area" -G"$land" -S"$sea" -W"$coast" -N1/"$border" "$@" \
    -X0 -Y0 --PS_MEDIA="${page_w}ix${page_h}i" --PS_PAGE_ORIENTATION=portrait \
    --MAP_ORIGIN_X=0 --MAP_ORIGIN_Y=0 -Vq >"$work/$name.ps"
  gmt psconvert "$work/$name.ps" -Tj -E$((300 * scale)) -Qg1 -Qt4 -C-dDownScaleFactor=3 \
    -C-dJPEGQ=$quality -D"$work"
  mv "$work/$name.jpg" "$out/$name$suffix.jpg"
  echo "$name$suffix.jpg: $((width * scale)) x $((height * scale)), $(stat -c %s "$out/$name$suffix.jpg") bytes"
}

# The world: 1520 pixels wide, as level 1 shows a picture at its own
# resolution in a control of 760 pixels and level 0 at half of it.
render WORLD 1520 -180 180 -61 72.2 i 500 -I1/"$river"
# The regional maps at twice that scale, sharp at level 2.
render northAm 3040 -135 -45 24.12 60.05 h 30 -I1/"$river" -I2/"$river" -N2/"$state"
render EUROPE 3040 -12 78 27.9 63 h 30 -I1/"$river" -I2/"$river"
render AUSTRALIA 3040 90 180 -46.5 -11.5 h 30 -I1/"$river" -I2/"$river"
# And at twice their pixels again, for level 1 and 2 on screens of pixel
# ratio 2 and level 2 on any screen (the control uses them when present).
SCALE=2 render northAm 3040 -135 -45 24.12 60.05 h 30 -I1/"$river" -I2/"$river" -N2/"$state"
SCALE=2 render EUROPE 3040 -12 78 27.9 63 h 30 -I1/"$river" -I2/"$river"
SCALE=2 render AUSTRALIA 3040 90 180 -46.5 -11.5 h 30 -I1/"$river" -I2/"$river"
