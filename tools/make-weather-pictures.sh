#!/usr/bin/env bash
# Draws the program's weather pictures, one per icon name the weather source
# gives (Res/Images/Weather/<name>.png, named by curWeatherIconPath and
# weatherIconPath<n>): white line drawings on transparency, 128 pixels
# square, drawn four times larger and reduced so that their edges are smooth.
# Our own art, made with ImageMagick (/usr/bin/convert; /usr/local/bin may
# hold a stand-in). The output is committed: building needs none of this.
#
#   tools/make-weather-pictures.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../resources/Res/Images/Weather"
convert=/usr/bin/convert
mkdir -p "$out"

S=512                     # drawing size; the pictures are S/4
W=26                      # line width at drawing size

# Primitives, in drawing coordinates.
sun_at() { # cx cy r
  local cx=$1 cy=$2 r=$3 d="circle $1,$2 $(($1 + $3)),$2"
  for a in 0 45 90 135 180 225 270 315; do
    d="$d $(awk -v cx="$cx" -v cy="$cy" -v r="$r" -v a="$a" 'BEGIN {
      t = a * 3.14159265 / 180; r1 = r * 1.6; r2 = r * 2.2
      printf "line %d,%d %d,%d", cx + r1 * cos(t), cy + r1 * sin(t), cx + r2 * cos(t), cy + r2 * sin(t) }')"
  done
  echo "$d"
}
moon_at() { # cx cy r: a crescent
  local cx=$1 cy=$2 r=$3
  awk -v cx="$cx" -v cy="$cy" -v r="$r" 'BEGIN {
    printf "path '\''M %d,%d A %d,%d 0 1,0 %d,%d A %d,%d 0 0,1 %d,%d Z'\''",
      cx + r * 0.35, cy - r * 0.95, r, r, cx + r * 0.95, cy + r * 0.45, r * 0.8, r * 0.8, cx + r * 0.35, cy - r * 0.95 }'
}
cloud_at() { # x y w: a cloud whose base runs from x to x+w at y
  local x=$1 y=$2 w=$3
  awk -v x="$x" -v y="$y" -v w="$w" 'BEGIN {
    h = w * 0.42
    printf "path '\''M %d,%d L %d,%d A %d,%d 0 0,0 %d,%d A %d,%d 0 0,0 %d,%d A %d,%d 0 0,0 %d,%d Z'\''",
      x + w * 0.18, y, x + w * 0.82, y,
      h * 0.5, h * 0.5, x + w * 0.78, y - h * 0.72,
      h * 0.62, h * 0.62, x + w * 0.3, y - h * 0.9,
      h * 0.45, h * 0.45, x + w * 0.18, y }'
}
drops() { # x y n: slanted rain strokes under a cloud
  local d="" i
  for i in $(seq 0 $(($3 - 1))); do
    local px=$(($1 + i * 90))
    d="$d line $px,$2 $((px - 30)),$(($2 + 80))"
  done
  echo "$d"
}
flakes() { # x y n: snow stars
  local d="" i
  for i in $(seq 0 $(($3 - 1))); do
    local px=$(($1 + i * 110)) py=$(($2 + (i % 2) * 50))
    d="$d line $((px - 30)),$py $((px + 30)),$py line $((px - 15)),$((py - 26)) $((px + 15)),$((py + 26))"
    d="$d line $((px - 15)),$((py + 26)) $((px + 15)),$((py - 26))"
  done
  echo "$d"
}

draw() { # name primitives...
  local name=$1; shift
  "$convert" -size ${S}x${S} xc:none -stroke white -strokewidth $W -fill none \
    -draw "stroke-linecap round stroke-linejoin round $*" -resize 25% -strip "PNG32:$out/$name.png"
}

draw sun         "$(sun_at 256 256 80)"
draw moon        "$(moon_at 256 256 150)"
draw cloudy      "$(cloud_at 66 360 380)"
draw sun_cloudy  "$(sun_at 190 190 55) $(cloud_at 150 410 330)"
draw moon_cloudy "$(moon_at 200 190 110) $(cloud_at 150 410 330)"
draw haze        "$(sun_at 256 200 60) line 96,360 416,360 line 136,420 376,420"
draw fog         "line 86,200 426,200 line 126,270 386,270 line 86,340 426,340 line 146,410 366,410"
draw rain        "$(cloud_at 66 300 380) $(drops 170 350 3)"
draw lightning   "$(cloud_at 66 290 380) path 'M 270,310 L 210,410 L 290,410 L 240,490'"
draw snow        "$(cloud_at 66 290 380) $(flakes 150 380 3)"
draw wind        "path 'M 80,200 L 330,200 A 50,50 0 1,0 290,140' path 'M 80,290 L 400,290 A 55,55 0 1,1 360,360' line 80,380 260,380"
draw na          "circle 256,256 256,86 line 196,196 316,316"
ls -l "$out"
