#!/bin/sh
# The QC report of every shipped example, as the program writes it headless, and its pages as pictures for review:
#   tools/qc-reports.sh [build folder] [output folder]
# runs `orvalis "/QC <example>||1"` on a copy of each example (data/examples/*.DTA) and writes, per example,
# <output folder>/<example>.pdf, <example>.txt (pdftotext) and <example>-<page>.png (pdftoppm, 80 dpi).
# Default output folder: <build folder>/qc-reports. Build first (./test or ./run).
set -eu
build=${1:-build}
out=${2:-$build/qc-reports}
source=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
build=$(cd "$build" && pwd)
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
chmod 700 "$run"
status=0
for example in "$source"/data/examples/*.DTA; do
  name=$(basename "$example" .DTA)
  cp "$example" "$run/$name.DTA"
  if ORVALIS_APPDATA="$build/stage/appdata" ORVALIS_DOCUMENTS="$build/stage/documents" QT_QPA_PLATFORM=offscreen \
     XDG_RUNTIME_DIR="$run" "$build/bin/orvalis" "/QC $run/$name.DTA||1" >"$run/$name.log" 2>&1; then
    cp "$run/$name.pdf" "$out/$name.pdf"
    pdftotext -layout "$out/$name.pdf" "$out/$name.txt"
    rm -f "$out/$name"-*.png
    pdftoppm -png -r 80 "$out/$name.pdf" "$out/$name"
    echo "$name: $(ls "$out/$name"-*.png | wc -l) pages"
  else
    echo "$name: the QC run failed (see $run/$name.log)" >&2
    cat "$run/$name.log" >&2
    status=1
  fi
done
exit $status
