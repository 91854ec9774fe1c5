#!/bin/sh
# Pictures of each experiment family's document for review, taken offscreen:
#   tools/screenshots.sh [build folder] [output folder]
# opens every shipped example family with its analysis script, runs the commands of the script's menu and
# writes a picture of the program per page of the document: <output folder>/<family>-<page number>.png
# (default output folder: <build folder>/screenshots). Build first (./test or ./run).
set -eu
build=${1:-build}
out=${2:-$build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
chmod 700 "$run"
ORVALIS_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$run" \
  "$build/bin/data_tests" --gtest_brief=1 >/dev/null
ls "$out"/*.png
