#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVT_SANITIZE=ON -DVT_WERROR=ON -DVT_SHARED_LAYERS=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
cmake --build build-test -j "$jobs"
# The GIF decoder under libFuzzer for 60 s, in a small clang build of the
# decoder alone; the test run comes last so that its summary closes the output.
cmake -S . -B build-fuzz -G Ninja -DVT_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build build-fuzz -j "$jobs"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
if ! build-fuzz/tests/fuzz/fuzz_gif -max_total_time=60 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ \
  "$corpus" tests/fuzz/seeds 2>build-fuzz/fuzz.log; then
  tail -n 60 build-fuzz/fuzz.log
  echo "The GIF decoder's fuzz run failed; the input is in build-fuzz/ (crash-*)" >&2
  exit 1
fi
tail -n 1 build-fuzz/fuzz.log

cd build-test
# The longest tests start first, so that on a machine of few cores the run
# does not end on one long test begun last: a first run in a fresh build
# takes their last measured lengths (tests/tools/test-costs.txt); later runs
# use what CTest measured itself.
if [ ! -s Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p Testing/Temporary
  { awk 'NF == 2 && $1 !~ /^#/ { print $1, 1, $2 }' ../tests/tools/test-costs.txt; echo ---; } \
    >Testing/Temporary/CTestCostData.txt
fi
ctest --output-on-failure -j "$jobs" "$@"
