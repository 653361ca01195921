#!/usr/bin/env bash
# Runs every test of a build folder headless; the emulated register keeps its state in a
# throw-away folder so tests never touch the user's data.
set -euo pipefail
build=${1:-build}
export QT_QPA_PLATFORM=offscreen
export XDG_DATA_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
XDG_DATA_HOME="$tmp/data"; XDG_CONFIG_HOME="$tmp/config"; XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
