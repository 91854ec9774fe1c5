#!/bin/sh
# Pictures of the main window with each of its menus open, taken under Xvfb:
#   tools/screenshot-main.sh [build folder] [output folder]
# writes <output folder>/main-File.png, main-Tools.png, main-Window.png, main-Help.png (and one per menu a
# document's script adds). The program runs on copies of the staged data folder, with settings of its own.
set -eu
build=${1:-build}
out=${2:-$build/screenshots}
build=$(cd "$build" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/appdata" "$work/documents" "$work/config" "$work/run"
chmod 700 "$work/run"
cp -r "$build/stage/appdata/." "$work/appdata/"
ORVALIS_APPDATA="$work/appdata" ORVALIS_DOCUMENTS="$work/documents" XDG_CONFIG_HOME="$work/config" \
XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1100x760x24" "$build/bin/orvalis_screenshot" "$out"
