#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (the page-fit test measures with
# DejaVu Sans, the font a desktop session gets, and with each common fixed-pitch face: DejaVu Sans
# Mono, Noto Sans Mono, Liberation Mono), when any is missing; with --fuzz only what the
# fuzz targets need besides them. The names are real package names, not virtual ones (dpkg
# never reports a virtual name installed), so a machine that has them all calls neither apt
# nor sudo and needs no network.
set -euo pipefail
packages=(build-essential cmake pkg-config gettext
          qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite
          libsqlite3-dev libqrencode-dev libbenchmark-dev libgl-dev locales dbus-daemon qt6-translations-l10n
          desktop-file-utils
          fonts-dejavu-core fonts-noto-mono fonts-liberation2)
# The fuzz step builds with Debian's clang and its libFuzzer runtime.
if [ "${1:-}" = "--fuzz" ]; then
    packages=(clang libclang-rt-dev)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
