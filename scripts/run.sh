#!/usr/bin/env bash
# Installs what is missing, builds Vantora and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVT_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
exec build/bin/vantora "$@"
