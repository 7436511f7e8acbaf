#!/usr/bin/env bash
# How the desktop icon hosts that Debian ships draw their desktop, and so
# whether a theme window below them can be seen.
#
# For every host, in a private Xvfb (1920x1080) with openbox, first without
# and then with a compositor (picom, xrender backend), with a private HOME
# whose Desktop/ holds a few files:
#   - a root background picture of a known colour is set, with its
#     _XROOTPMAP_ID / ESETROOT_PMAP_ID (hsetroot);
#   - the host is started and its desktop-type window looked for
#     (_NET_WM_WINDOW_TYPE_DESKTOP among _NET_CLIENT_LIST);
#   - its depth (32: an ARGB visual) is read, and the screen is taken with
#     `import -window root`: where the known colour shows at spots without
#     icons, the host paints the root background (pseudo-transparency)
#     without a compositor, or lets what lies below show through with one.
#
# Installs nothing: it names the Debian packages that are missing and
# leaves out the hosts whose programs are not there.
#
#   tools/iconhost-probe.sh [host...]     (hosts: pcmanfm pcmanfm-qt caja
#                                          nemo-desktop xfdesktop idesk)
# Prints one table row per host and compositor mode (markdown).
set -u

ROOT_COLOUR="#c83296"          # the known root background
ROOT_RGB="200,50,150"
# Spots where no host puts an icon (they line up icons from the top left).
SPOTS=("960,540" "1500,300" "1800,1000")
SETTLE=${PROBE_SETTLE:-4}       # seconds a host gets to draw

declare -A HOST_CMD=(
  [pcmanfm]="pcmanfm --desktop"
  [pcmanfm-qt]="pcmanfm-qt --desktop"
  [caja]="caja -n --force-desktop"
  [nemo-desktop]="nemo-desktop"
  [xfdesktop]="xfdesktop"
  [idesk]="idesk"
)
declare -A HOST_PKG=(
  [pcmanfm]=pcmanfm [pcmanfm-qt]=pcmanfm-qt [caja]=caja
  [nemo-desktop]=nemo [xfdesktop]=xfdesktop4 [idesk]=idesk
)
HOSTS=(pcmanfm pcmanfm-qt caja nemo-desktop xfdesktop idesk)
[ $# -gt 0 ] && HOSTS=("$@")

# ---- what is missing --------------------------------------------------------
missing=()
need() { command -v "$1" >/dev/null 2>&1 || missing+=("$2"); }
need Xvfb xvfb
need openbox openbox
need xprop x11-utils
need xwininfo x11-utils
need import imagemagick
need convert imagemagick
need hsetroot hsetroot
need dbus-run-session dbus
if [ ${#missing[@]} -gt 0 ]; then
  echo "iconhost-probe: missing packages: $(printf '%s\n' "${missing[@]}" | sort -u | tr '\n' ' ')" >&2
  echo "  apt-get install -y --no-install-recommends $(printf '%s\n' "${missing[@]}" | sort -u | tr '\n' ' ')" >&2
  exit 2
fi
have_picom=1
command -v picom >/dev/null 2>&1 || { have_picom=0; echo "iconhost-probe: picom missing (package picom): compositor rows left out" >&2; }
absent=()
for h in "${HOSTS[@]}"; do
  cmd=${HOST_CMD[$h]:-}
  [ -n "$cmd" ] || { echo "iconhost-probe: unknown host $h" >&2; exit 2; }
  command -v "${cmd%% *}" >/dev/null 2>&1 || absent+=("${HOST_PKG[$h]}")
done
[ ${#absent[@]} -gt 0 ] && echo "iconhost-probe: not installed, left out: ${absent[*]}" >&2

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_x() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  XVFB=$!; pids+=("$XVFB")
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$work/display")"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  WM=$!; pids+=("$WM")
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
}
stop_x() {
  kill "$WM" "$XVFB" 2>/dev/null
  wait "$WM" "$XVFB" 2>/dev/null
}

# The managed desktop-type windows, one id a line.
desktop_windows() {
  local list w
  list=$(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr ',' ' ')
  for w in $list; do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DESKTOP && echo "$w"
  done
}

pixel() { # file x y -> "r,g,b"
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -1
}

probe() { # host compositor(0/1)
  local host=$1 comp=$2 home="$work/home-$1-$2"
  mkdir -p "$home/Desktop" "$home/.config" "$home/run"
  chmod 700 "$home/run"
  for f in notes.txt report.txt todo.txt; do echo "$f" >"$home/Desktop/$f"; done
  # idesk reads its icons from ~/.idesktop/*.lnk, its looks from ~/.ideskrc.
  mkdir -p "$home/.idesktop"
  printf 'table Config\n  Transparency.Level: 0\n  Shadow: false\nend\ntable Actions\n  Lock: control right doubleClk\n  Execute[0]: left doubleClk\nend\n' >"$home/.ideskrc"
  printf 'table Icon\n  Caption: notes\n  Command: true\n  Icon: /usr/share/pixmaps/debian-logo.png\n  X: 40\n  Y: 40\nend\n' >"$home/.idesktop/notes.lnk"
  start_x
  hsetroot -solid "$ROOT_COLOUR" >/dev/null 2>&1
  local cpid=""
  if [ "$comp" = 1 ]; then
    picom --backend xrender >"$work/picom.log" 2>&1 &
    cpid=$!; pids+=("$cpid")
    sleep 1
  fi
  # The host in a session bus of its own, as in a desktop session.
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
    dbus-run-session -- ${HOST_CMD[$host]} >"$work/$host.log" 2>&1 &
  local hpid=$!; pids+=("$hpid")
  # Its desktop window, given up to twice the settling time to come on a
  # loaded machine; then the settling time to draw.
  local wins="" i
  for i in $(seq $((SETTLE * 4))); do
    wins=$(desktop_windows)
    [ -n "$wins" ] && break
    sleep 0.5
  done
  sleep "$SETTLE"
  wins=$(desktop_windows)

  local w cls="" depth="" mapped=no
  w=$(echo "$wins" | head -1)
  if [ -n "$w" ]; then
    mapped=yes
    cls=$(xprop -id "$w" WM_CLASS 2>/dev/null | sed -n 's/.*= "\([^"]*\)", "\([^"]*\)".*/\2/p')
    depth=$(xwininfo -id "$w" 2>/dev/null | sed -n 's/.*Depth: *//p')
  fi
  import -window root "$work/shot.png" 2>/dev/null
  local shows=0 colours=() s c
  for s in "${SPOTS[@]}"; do
    c=$(pixel "$work/shot.png" "${s%,*}" "${s#*,}")
    colours+=("$c")
    [ "$c" = "$ROOT_RGB" ] && shows=$((shows + 1))
  done
  local verdict
  if [ "$shows" = "${#SPOTS[@]}" ]; then
    if [ "$mapped" = no ]; then verdict="root shows (no desktop window; icons, if any, are small windows of their own)"
    elif [ "$comp" = 1 ] && [ "$depth" = 32 ]; then verdict="transparent (ARGB)"
    else verdict="paints the root background"
    fi
  elif [ "$shows" = 0 ]; then
    verdict="opaque"
  else
    verdict="partly"
  fi
  [ "$mapped" = no ] && [ "$shows" != "${#SPOTS[@]}" ] && verdict="no desktop window"
  if [ -n "$cpid" ] && ! kill -0 "$cpid" 2>/dev/null; then verdict="$verdict (picom did not run)"; fi
  if [ "$mapped" = no ] && grep -qi "run as root" "$work/$host.log"; then verdict="refuses to run as root: run the probe as a normal user"; fi
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$host" \
    "$([ "$comp" = 1 ] && echo "picom xrender" || echo none)" "$mapped" "${cls:--}" "${depth:--}" \
    "$(IFS=' '; echo "${colours[*]}")" "$verdict"
  kill "$hpid" 2>/dev/null
  # dbus-run-session leaves its child to the session's end: end what the
  # host started on this display.
  pkill -P "$hpid" 2>/dev/null
  wait "$hpid" 2>/dev/null
  [ -n "$cpid" ] && { kill "$cpid" 2>/dev/null; wait "$cpid" 2>/dev/null; }
  stop_x
}

echo "Root background: $ROOT_COLOUR ($ROOT_RGB); spots: ${SPOTS[*]}"
echo
echo "| host | compositor | desktop window | WM_CLASS | depth | colours at the spots | verdict |"
echo "|---|---|---|---|---|---|---|"
for h in "${HOSTS[@]}"; do
  cmd=${HOST_CMD[$h]}
  command -v "${cmd%% *}" >/dev/null 2>&1 || continue
  probe "$h" 0
  [ "$have_picom" = 1 ] && probe "$h" 1
done
