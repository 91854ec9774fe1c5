#!/usr/bin/env bash
# Builds every fuzz target that fuzz/ defines (clang, AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer;
# only the fuzz targets and what they link, in the sanitizer build folder build-asan/) and runs each for a few
# seconds on its seeds. A finding (crash, sanitizer
# report, time-out, memory limit) stops the run with the fuzzer's report and the failing input.
#   tools/fuzz.sh [seconds per target]    default 5; ORVALIS_JOBS sets the build's parallelism
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --fuzz

seconds=${1:-5}
# The sanitizer build of ./test --sanitize: its libraries serve the tests and the fuzz targets alike, so after the
# sanitizer suite this builds nothing new.
build="build-asan"
tools/build.sh --sanitize "$build" fuzz_targets

# Every target the fuzz/ folders define, with its seeds and options, as their CMake files list them.
runs=()
while IFS= read -r line; do
  [[ -n "$line" ]] && runs+=("$line")
done <"$build/fuzz-targets.txt"
if [[ ${#runs[@]} -eq 0 ]]; then
  echo "no fuzz targets are defined in $build" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
for r in "${runs[@]}"; do
  IFS='|' read -r target seeds maker extra <<<"$r"
  found="$work/$target"   # what the run finds; the committed seeds stay unchanged
  mkdir -p "$found"
  folders=("$found")
  if [[ -n "$maker" ]]; then
    /usr/bin/python3 "$maker" "$found" >/dev/null
  fi
  if [[ -n "$seeds" ]]; then
    folders+=("$seeds")
  fi
  echo "== $target (${seconds} s)"
  # shellcheck disable=SC2086
  "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$target-" $extra "${folders[@]}" 2>"$work/$target.log" || {
    tail -n 60 "$work/$target.log"
    echo "fuzz target $target failed; its log and input are kept under $work" >&2
    trap - EXIT
    exit 1
  }
  grep -E "stat::number_of_executed_units|INITED|DONE" "$work/$target.log" | tail -n 2
done
