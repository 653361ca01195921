#!/usr/bin/env bash
# Builds the programs and starts one of them (tarvik by default) on the emulated register.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_BENCHMARKS=OFF
cmake --build build -j "$(nproc)" --target "${1:-tarvik}"
exec "build/${1:-tarvik}"
