#!/usr/bin/env bash
# Configures and builds one build folder. Used by ./run and ./test.
#   tools/build.sh <build-dir> [cmake options...]
# Without options the folder gets the standard ones (a Release build, warnings as errors), the same for ./run and
# ./test, so that whichever runs second finds everything built.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
if [[ $# -eq 0 ]]; then
  set -- -DCMAKE_BUILD_TYPE=Release -DORVALIS_WERROR=ON
fi
jobs=${ORVALIS_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/orvalis-ccache}
# Paths relative to the source tree, so several checkouts share one compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
else
  cmake "$dir" "$@" >/dev/null
fi
cmake --build "$dir" -j "$jobs"
