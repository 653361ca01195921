#!/usr/bin/env bash
# With every package installed, the set-up script must not reach for apt or sudo: both are
# replaced here by commands that fail, and the script must still succeed.
set -euo pipefail
source_dir=$1
shims=$(mktemp -d)
trap 'rm -rf "$shims"' EXIT
for tool in apt-get apt sudo; do
    printf '#!/bin/sh\necho "%s called: $*" >&2\nexit 97\n' "$tool" >"$shims/$tool"
    chmod +x "$shims/$tool"
done
PATH="$shims:$PATH" bash "$source_dir/scripts/setup-debian.sh"
