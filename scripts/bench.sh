#!/usr/bin/env bash
# Builds the Release build and runs the runtime's benchmarks in a private X
# session (Xvfb 1920x1080 + openbox, with a tray host), one line per measure.
#   scripts/bench.sh        idle, idlesmall, startup, repaint, animation, load, switch, video, webidle, memory, designeropen
#   scripts/bench.sh load switch          only these
# "idlesmall" is the idle measure on a screen of 1366x768 (a session of its
# own), where the default theme's sky is kept at that smaller size;
# "load" loads themes of 100, 1,000 and 5,000 objects; "memory" prints the
# heap each kind of object takes per 1,000 (runtime and designer);
# "designeropen" opens themes of 1,000, 5,000 and 20,000 objects in the
# designer; "animation" runs in turns pinned to one processor core and not
# pinned, prints the ratio of their costs, and beside them a calibration
# line (fixed raster work timed in the same run, on one core), so its
# figures compare across machines. idle, startup and
# video run Debian's conky-std and mpv beside the program (installed here
# when missing) and print the ratios.
# BENCH_BUILD (default build-bench) names the build folder, BENCH_JOBS
# (default 4) the build's parallel jobs, BENCH_IDLE_SECONDS (default 60) the
# length of the idle measure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build-bench}
bash scripts/deps.sh test >/dev/null
# The programs the idle, start-up and video measures compare with.
others=()
for p in conky-std mpv; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || others+=("$p")
done
if [ ${#others[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${others[@]}" >/dev/null
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVT_TESTS=OFF >/dev/null
cmake --build "$build" -j "${BENCH_JOBS:-4}" --target vantora bench_runtime_desktop bench_themes_objects \
  bench_designer_open vt_resources >/dev/null

measures=("$@")
[ ${#measures[@]} -gt 0 ] || measures=(idle idlesmall startup repaint animation load switch video webidle memory designeropen)
bench="$PWD/$build/bin/bench_runtime_desktop"
objects_bench="$PWD/$build/bin/bench_themes_objects"
designer_bench="$PWD/$build/bin/bench_designer_open"
echo "machine: $(nproc) cores, $(uname -r); $(date -u '+%Y-%m-%d %H:%M UTC')"

run_all() {
  export QT_QPA_PLATFORM=xcb
  local tray="" rc=0
  # A desktop has a notification area; the program's tray icon lives there.
  if command -v trayer >/dev/null; then
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
      --transparent false >/dev/null 2>&1 &
    tray=$!
  fi
  for m in "$@"; do
    if [ "$m" = idle ] || [ "$m" = webidle ]; then
      "$bench" "$m" "${BENCH_IDLE_SECONDS:-60}" || rc=1
    elif [ "$m" = idlesmall ]; then
      tests/tools/xsession.sh --screen 1366x768 "$bench" idle "${BENCH_IDLE_SECONDS:-60}" | sed 's/^idle /idle 1366x768/' || rc=1
    elif [ "$m" = animation ]; then
      # The bench pins its own threads to one core for its pinned rounds.
      "$bench" animation || rc=1
    elif [ "$m" = memory ]; then
      "$objects_bench" || rc=1
    elif [ "$m" = load ]; then
      for n in 100 1000 5000; do "$bench" load "$n" || rc=1; done
    elif [ "$m" = designeropen ]; then
      "$designer_bench" open 1000 5000 20000 | grep -v '^build:' || rc=1
    else
      "$bench" "$m" || rc=1
    fi
  done
  [ -z "$tray" ] || kill "$tray" 2>/dev/null || true
  return $rc
}
export -f run_all
export bench objects_bench designer_bench BENCH_IDLE_SECONDS
tests/tools/xsession.sh bash -c 'run_all "$@"' run_all "${measures[@]}"
