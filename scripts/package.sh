#!/usr/bin/env bash
# Builds Vantora and Quillmark for release and makes their Debian package,
# build-release/vantora_<version>_<arch>.deb (install it with
# "apt install ./build-release/vantora_*.deb"). Arguments go to the CMake
# configuration, e.g. -DCPACK_DEBIAN_PACKAGE_MAINTAINER="Name <address>".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh package
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVT_TESTS=OFF "$@" >/dev/null
# What the package holds (cmake/Install.cmake), not the benchmarks.
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target vantora quillmark vantora-web vt_resources
rm -f "$build"/vantora_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/vantora_*.deb
