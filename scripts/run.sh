#!/usr/bin/env bash
# Installs what is missing, builds Pirox and starts it (on the simulated box when no box is plugged in).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIROX_TESTS=OFF >/dev/null
cmake --build build
exec ./build/bin/pirox "$@"
