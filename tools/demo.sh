#!/usr/bin/env bash
# The run command: installs what is missing, makes the plain optimised build (./build-release,
# never the instrumented test build), then runs the product against the local demo shop, all
# inside a network namespace that has only loopback:
#   demo shop (sign-in, catalogue, banner, torrents, web seeds, update page) on 127.0.0.1:18443,
#   opentracker on 127.0.0.1:6969, a seeder of the demo games on 127.0.0.2,
#   the Launcher in .demo/install, which fetches, verifies and starts the client.
# With a display (DISPLAY set) the client appears there; without one it runs on Xvfb with a
# tray host, signs in as the second demo account, and leaves a screenshot in
# .demo/screenshot.png. DEMO_SECONDS (default: until the client ends; 60 without a display)
# bounds the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh" --release
export BUILD_DIR=${BUILD_DIR:-$root/build-release}
exec bash "$root/tools/in-loopback-netns.sh" bash "$root/tools/demo-inside.sh"
