#!/usr/bin/env bash
# Installs what is missing, then configures and builds one of the two build folders:
#   bash tools/build.sh [CMAKE ARGS...]            the test build, in BUILD_DIR (default ./build):
#                                                  instrumented with AddressSanitizer and
#                                                  UndefinedBehaviorSanitizer, without benchmarks
#   bash tools/build.sh --release [CMAKE ARGS...]  the plain optimised build, in BUILD_DIR (default
#                                                  ./build-release): benchmarks, the demo, the package
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --release ]; then
  shift
  build=${BUILD_DIR:-$root/build-release}
  kind=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=OFF)
else
  build=${BUILD_DIR:-$root/build}
  # The build type only names the tree: Sanitizers.cmake sets the optimisation (-O1 -g1).
  kind=(-DCMAKE_BUILD_TYPE=Release -DCORVANE_SANITIZE=ON)
fi
bash "$root/tools/install-deps.sh"
# A compiler cache, where one is installed, shares object files between work trees.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${kind[@]}" "${launcher[@]}" "$@" >/dev/null
cmake --build "$build"
