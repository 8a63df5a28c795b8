#!/usr/bin/env bash
# The test command: installs what is missing, makes the test build (./build, instrumented with
# AddressSanitizer and UndefinedBehaviorSanitizer: tools/build.sh) and runs every test under the
# sanitizers, in a network namespace that has only loopback.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/tools/build.sh"
bash "$root/tools/in-loopback-netns.sh" ctest --test-dir "$build" --output-on-failure -j2 "$@"
