#!/usr/bin/env bash
# Installs what is missing, builds and starts Vantora, or with "quillmark" as
# the first argument the Quillmark designer (the other arguments go to the
# program, e.g. "editTheme:Default").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVT_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
program=vantora
if [ "${1:-}" = "quillmark" ]; then
  program=quillmark
  shift
fi
exec "build/bin/$program" "$@"
