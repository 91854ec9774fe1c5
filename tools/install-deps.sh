#!/usr/bin/env bash
# Installs the Debian packages Orvalis needs to build, test and run.
# Idempotent and quiet when everything is already present.
#   tools/install-deps.sh          build, run and test packages
#   tools/install-deps.sh --dev    also the reference-data and benchmark tools (Python, clang, valgrind)
#   tools/install-deps.sh --fuzz   also clang's sanitizer and libFuzzer runtimes (./test --sanitize, tools/fuzz.sh)
set -euo pipefail

packages=(
  build-essential clang cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-svg-dev libqt6sql6-sqlite
  libqcustomplot-dev libqcustomplot2.1-qt6 libsqlite3-dev liblapack-dev libfftw3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus xvfb xauth poppler-utils
  # The faces the windows, charts and reports ask for: DejaVu Sans, Sans Mono and Serif, each with its oblique or
  # italic face (core has only the upright and bold ones, which Qt then slants itself); "Arial", "Courier New" and
  # "Monospace" resolve to these too.
  fonts-dejavu-core fonts-dejavu-extra
  shared-mime-info desktop-file-utils libglib2.0-bin  # the desktop's file-type caches and launcher
  python3  # chooses the batches of the unity build (cmake/OrvalisUnityBatches.py)
)
if [[ "${1:-}" == "--dev" ]]; then
  packages+=(clang libclang-rt-14-dev python3-numpy python3-scipy python3-pandas python3-mpmath valgrind)
fi
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-14-dev python3)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
