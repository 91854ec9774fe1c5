#!/usr/bin/env bash
# Configures and builds one build folder. Used by ./run, ./test and tools/fuzz.sh.
#   tools/build.sh <build-dir> [cmake options...]   standard options when none are given: a Release build with
#                                                    clang and warnings as errors, the same for ./run and ./test,
#                                                    so that whichever runs second finds everything built; with
#                                                    options, the compiler of $CC/$CXX (the system's when unset)
#   tools/build.sh --sanitize <build-dir> [targets...]
#                                                    the sanitizer build: clang, AddressSanitizer and
#                                                    UndefinedBehaviorSanitizer, warnings as errors, the tests and
#                                                    the fuzz targets in one folder (./test --sanitize runs the
#                                                    tests, tools/fuzz.sh the fuzz targets); only the targets named
#                                                    when any are
# ORVALIS_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=false
if [[ "${1:-}" == "--sanitize" ]]; then
  sanitize=true
  shift
fi
dir=$1; shift
targets=()
if $sanitize; then
  targets=("$@")
  # -O1 with line tables only: quick to build and link, and the sanitizers' reports still name files and lines.
  set -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_SANITIZE=ON -DORVALIS_FUZZ=ON -DORVALIS_WERROR=ON \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
  export CC=clang CXX=clang++
elif [[ $# -eq 0 ]]; then
  # clang, as the sanitizer build: with its precompiled headers a cold build takes about half the time of gcc's.
  # A folder configured before with another compiler keeps it (CMake fixes the compiler at the first configure).
  set -- -DCMAKE_BUILD_TYPE=Release -DORVALIS_WERROR=ON
  export CC=${CC:-clang} CXX=${CXX:-clang++}
fi
jobs=${ORVALIS_JOBS:-$(nproc)}

# The compiler cache: paths relative to the source tree, so several checkouts share one cache; the depend mode, so
# a miss costs no extra preprocessor run; the sloppiness that precompiled headers need.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/orvalis-ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_DEPEND=${CCACHE_DEPEND:-true}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# The sanitizer build has line tables: without the working folder in the hash, checkouts share its results too.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# A file compiled with a precompiled header is looked up by the header's ".sum" file (cmake/OrvalisPrecompiled.cmake)
# rather than by the compiled header, which holds its checkout's paths.
export CCACHE_PCH_EXTSUM=${CCACHE_PCH_EXTSUM:-true}

if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
else
  cmake "$dir" "$@" >/dev/null
fi
if [[ ${#targets[@]} -gt 0 ]]; then
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi
