#!/bin/sh
# The QC report of every shipped example, as the program writes it headless, and its pages as pictures for review:
#   tools/qc-reports.sh [build folder] [output folder]
# runs `orvalis "/QC <example>||1"` on a copy of each example (data/examples/*.DTA) and writes, per example,
# <output folder>/<example>.pdf, <example>.txt (pdftotext) and <example>-<page>.png (pdftoppm, 80 dpi).
# Default output folder: <build folder>/qc-reports. Build first (./test or ./run).
# Some examples are made so that their first command refuses by design (see refusal below): their runs have to
# fail with that reason, and write no report. Any other failure, or such an example that does not refuse, ends
# the script with status 1.
set -eu

# The reason an example's QC run is refused by design, or nothing when its run has to succeed.
refusal() {
  case $1 in
    # Voltammograms whose only flat stretch lies in a peak's tail: no background is subtracted there.
    CyclicVoltammetryPeakTail | CyclicVoltammetryPeakTail3 | CyclicVoltammetryReductionTail | CyclicVoltammetryReductionTail3)
      echo "Background not subtracted: no double-layer region in CURVE1: " ;;
    *) echo "" ;;
  esac
}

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
  refused=$(refusal "$name")
  if ORVALIS_APPDATA="$build/stage/appdata" ORVALIS_DOCUMENTS="$build/stage/documents" QT_QPA_PLATFORM=offscreen \
     XDG_RUNTIME_DIR="$run" "$build/bin/orvalis" "/QC $run/$name.DTA||1" >"$run/$name.log" 2>&1; then
    if [ -n "$refused" ]; then
      echo "$name: the QC run succeeded, but it has to be refused with \"$refused...\"" >&2
      status=1
      continue
    fi
    cp "$run/$name.pdf" "$out/$name.pdf"
    pdftotext -layout "$out/$name.pdf" "$out/$name.txt"
    rm -f "$out/$name"-*.png
    pdftoppm -png -r 80 "$out/$name.pdf" "$out/$name"
    echo "$name: $(ls "$out/$name"-*.png | wc -l) pages"
  elif [ -n "$refused" ] && grep -qF -- "$refused" "$run/$name.log" && [ ! -e "$run/$name.pdf" ]; then
    rm -f "$out/$name.pdf" "$out/$name.txt" "$out/$name"-*.png # no report: none of an earlier run stays
    echo "$name: refused, as it has to be: $(awk -v r="$refused" 'i = index($0, r) { print substr($0, i); exit }' "$run/$name.log")"
  else
    echo "$name: the QC run failed (see $run/$name.log)" >&2
    cat "$run/$name.log" >&2
    status=1
  fi
done
exit $status
