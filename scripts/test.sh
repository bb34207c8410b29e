#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test (one CTest entry per test suite, spread over all the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The programs are built with precompiled headers: let the compiler cache keep them.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
# Paths below the source folder are hashed relative to it: every clone shares the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
debut=$(date +%s)
# clang compiles the sanitizer build in about two thirds of GCC's processor time, and its programs
# start faster. The unity build compiles each target's files in batches (the fuzz build's too): the
# headers they share are parsed once per batch instead of once per file.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPIROX_SANITIZE=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DPIROX_UNITY=ON >/dev/null
cmake --build build-test
echo "Build: $(($(date +%s) - debut)) s"
cd build-test
# Every label runs, save_under_kill (a 4 MB document's save killed at random moments) among them.
# Many entries wait on a window or a timer: twice as many entries as cores keep the cores busy.
ctest --output-on-failure --timeout 1200 -j "$(( $(nproc) * 2 ))"
