#!/usr/bin/env bash
# Builds the Release build and runs the runtime's benchmarks in a private X
# session (Xvfb 1920x1080 + openbox, with a tray host), one line per measure.
#   scripts/bench.sh        idle, idlesmall, startup, repaint, animation, load, switch, video, webidle, spectrum, memory, designeropen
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
# video run Debian's conky-std and mpv beside the program, "spectrum" cava
# in an xterm on a private sound server (scripts/deps.sh test installs them
# when missing), and print the ratios.
# Every measure runs BENCH_ROUNDS times (default 3; the comparison program
# runs beside ours in each round) and each line is printed once, every
# figure that varied as "median [min-max]" over the rounds; a ratio is
# taken within each round, so its range is that of the same-run ratios.
# BENCH_BUILD (default build-bench) names the build folder, BENCH_JOBS
# (default 4) the build's parallel jobs, BENCH_IDLE_SECONDS (default 60) the
# length of the idle measure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build-bench}
bash scripts/deps.sh test >/dev/null
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVT_TESTS=OFF >/dev/null
cmake --build "$build" -j "${BENCH_JOBS:-4}" --target vantora bench_runtime_desktop bench_themes_objects \
  bench_designer_open vt_resources >/dev/null

measures=("$@")
[ ${#measures[@]} -gt 0 ] || measures=(idle idlesmall startup repaint animation load switch video webidle spectrum memory designeropen)
rounds=${BENCH_ROUNDS:-3}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "BENCH_ROUNDS must be a whole number above 0" >&2; exit 2; }
bench="$PWD/$build/bin/bench_runtime_desktop"
objects_bench="$PWD/$build/bin/bench_themes_objects"
designer_bench="$PWD/$build/bin/bench_designer_open"
echo "machine: $(nproc) cores, $(uname -r); $(date -u '+%Y-%m-%d %H:%M UTC'); load$(uptime | sed 's/.*load average://');" \
  "$rounds rounds a measure, figures that varied as median [min-max]"

# Merges the rounds of one measure: the lines that read the same but for
# their figures become one line, each figure that differed between rounds
# printed as its median and range; a line that not every round printed
# says in how many it came.
merge=$(mktemp)
trap 'rm -f "$merge"' EXIT
cat >"$merge" <<'EOF'
import re, sys
number = re.compile(r'(?<![\w.])-?\d+(?:\.\d+)?(?!\.\d|x\d|[^\Wx])')
rounds = []
for path in sys.argv[1:]:
    with open(path, encoding='utf-8', errors='replace') as f:
        rounds.append([l.rstrip('\n') for l in f if l.strip()])
order, figures, texts = [], {}, {}
for lines in rounds:
    seen = {}
    for line in lines:
        shape = number.sub('#', line)
        k = seen.get(shape, 0)
        seen[shape] = k + 1
        key = (shape, k)
        if key not in figures:
            order.append(key)
            figures[key] = []
            texts[key] = number.split(line)
        figures[key].append(number.findall(line))
def merged(values):
    places = max(len(v.partition('.')[2]) for v in values)
    nums = sorted(float(v) for v in values)
    if nums[0] == nums[-1]:
        return values[0]
    n = len(nums)
    mid = nums[n // 2] if n % 2 else (nums[n // 2 - 1] + nums[n // 2]) / 2
    f = lambda x: f'{x:.{places}f}'
    return f'{f(mid)} [{f(nums[0])}-{f(nums[-1])}]'
for key in order:
    rows, parts = figures[key], texts[key]
    out = parts[0]
    for i, text in enumerate(parts[1:]):
        out += merged([r[i] for r in rows]) + text
    if len(rows) < len(rounds):
        out += f' (in {len(rows)} of {len(rounds)} rounds)'
    print(out, flush=True)
EOF

run_all() {
  export QT_QPA_PLATFORM=xcb
  local tray="" rc=0
  # A desktop has a notification area; the program's tray icon lives there.
  if command -v trayer >/dev/null; then
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
      --transparent false >/dev/null 2>&1 &
    tray=$!
  fi
  local out
  out=$(mktemp -d)
  for m in "$@"; do
    for ((r = 1; r <= rounds; r++)); do
      run_one "$m" >"$out/$m.$r" || rc=1
    done
    python3 "$merge" "$out/$m".* || rc=1
  done
  rm -rf "$out"
  [ -z "$tray" ] || kill "$tray" 2>/dev/null || true
  return $rc
}
run_one() {
  local m=$1 rc=0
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
  return $rc
}
export -f run_all run_one
export bench objects_bench designer_bench BENCH_IDLE_SECONDS rounds merge
tests/tools/xsession.sh bash -c 'run_all "$@"' run_all "${measures[@]}"
