#!/usr/bin/env bash
# The benchmark command: installs what is missing, builds, runs every benchmark under bench/
# (the folder bench/NAME builds the program bench_NAME, or a single program bench_*), each in a
# network namespace of its own that has only loopback, and ends with one table of the figures
# and their goals. Each benchmark starts the local servers it needs (demo shop, opentracker,
# libtorrent seeders, qbittorrent-nox, aria2c, nginx, the launcher's update server) and stops
# them when it ends.
#   bash tools/bench.sh [NAME...]     only these benchmarks (folder names under bench/)
# They run the plain optimised build (tools/build.sh --release, in BUILD_DIR, default
# ./build-release), never the instrumented test build.
# BENCH_TIMEOUT bounds each benchmark (seconds, default 3600). BENCH_BUILD=0 runs what is built
# already, without installing or building (on a machine shared with other builds). The whole
# output is kept in BENCH_LOG (default bench.log in the build directory). Exits non-zero when a
# benchmark failed; a missed goal is a figure of the table, not a failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-release}
limit=${BENCH_TIMEOUT:-3600}
log=$(realpath -m "${BENCH_LOG:-$build/bench.log}")

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for dir in "$root"/bench/*/; do
    [ -f "$dir/CMakeLists.txt" ] && names+=("$(basename "$dir")")
  done
fi
for name in "${names[@]}"; do
  [ -f "$root/bench/$name/CMakeLists.txt" ] || { echo "no benchmark bench/$name" >&2; exit 2; }
done

if [ "${BENCH_BUILD:-1}" != 0 ]; then
  bash "$root/tools/build.sh" --release
  # What a benchmark needs beyond the default build: its target bench_NAME_prepare, if any
  # (launcher_update's builds a release-like Launcher in a build directory of its own).
  for name in "${names[@]}"; do
    if ninja -C "$build" -t query "bench_${name}_prepare" >/dev/null 2>&1; then
      cmake --build "$build" --target "bench_${name}_prepare"
    fi
  done
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$(dirname "$log")"
: >"$log"
failed=0
for name in "${names[@]}"; do
  program=$build/bench/$name/bench_$name
  if [ ! -x "$program" ]; then
    # Otherwise the folder's one program named bench_*.
    found=()
    for candidate in "$build/bench/$name"/bench_*; do
      [ -f "$candidate" ] && [ -x "$candidate" ] && found+=("$candidate")
    done
    [ ${#found[@]} -eq 1 ] && program=${found[0]}
  fi
  echo "== $name" | tee -a "$log"
  if [ ! -x "$program" ]; then
    echo "no program $program" | tee -a "$log"
    printf 'no program bench_%s\n' "$name" >"$out/$name.result"
    failed=1
    continue
  fi
  start=$(date +%s)
  set +e
  # A working directory of its own: some benchmarks leave files where they run.
  (cd "$out" && bash "$root/tools/in-loopback-netns.sh" timeout --kill-after=30 "$limit" \
      env QT_QPA_PLATFORM=offscreen "$program") 2>&1 | tee "$out/$name.log" | tee -a "$log"
  status=${PIPESTATUS[0]}
  set -e
  seconds=$(( $(date +%s) - start ))
  case $status in
    0) result="ran in ${seconds} s" ;;
    124) result="TIMED OUT after ${seconds} s" ;;
    *) result="FAILED (exit $status) after ${seconds} s" ;;
  esac
  echo "$result" >"$out/$name.result"
  [ "$status" -eq 0 ] || failed=1
done

# The closing table: every benchmark's figure lines (bench/benchfigure.h), then how it ran.
table=$(/usr/bin/python3 - "$out" "${names[@]}" <<'EOF'
import os, sys, unicodedata

out, names = sys.argv[1], sys.argv[2:]
rows = [("Benchmark", "Figure", "Measured", "Goal", "Met")]
for name in names:
    figures = []
    try:
        with open(os.path.join(out, name + ".log"), encoding="utf-8", errors="replace") as log:
            for line in log:
                fields = line.rstrip("\n").split("\t")
                if fields[0] == "figure" and len(fields) == 5:
                    figures.append(fields[1:])
    except FileNotFoundError:
        pass
    with open(os.path.join(out, name + ".result"), encoding="utf-8") as result:
        ran = result.read().strip()
    first = len(rows)
    for what, measured, goal, verdict in figures:
        rows.append(("", what, measured, goal, {"met": "met", "missed": "MISSED"}.get(verdict, "")))
    if not figures:
        rows.append(("", "(no figures printed)", "", "", ""))
    rows.append(("", "run", ran, "", ""))
    rows[first] = (name,) + rows[first][1:]

def width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)

widths = [max(width(row[i]) for row in rows) for i in range(5)]
def show(row):
    return "  ".join(cell + " " * (widths[i] - width(cell)) for i, cell in enumerate(row)).rstrip()
print(show(rows[0]))
print("  ".join("-" * w for w in widths).rstrip())
for row in rows[1:]:
    print(show(row))
EOF
)
{
  echo
  echo "$table"
} | tee -a "$log"
echo "(whole output in $log)"
exit $failed
