#!/usr/bin/env bash
# Installs the Debian packages Skarvell needs to build, test and run.
# Does nothing when they are all there already (and ircd-ircu is ready).
set -euo pipefail

# The IRC tests run a real ngircd (openssl makes its TLS certificate) and a
# real ircd-ircu. Debian 12's ircd-ircu conflicts with ngircd and its binary
# does not start as packaged: it is downloaded, not installed, and mended by
# scripts/prepare-ircu.sh (at the end). The keyring's test runs a
# gnome-keyring of its own. The Debian package is checked with lintian and
# tested in a Debian root that debootstrap makes. The core is cross-built
# for Windows with MinGW-w64 (its posix threads variant) and its unit tests
# run under Wine's 64-bit loader; giflib, FreeType and SQLite for it are built
# from Debian's sources (dpkg-source unpacks them, tclsh makes SQLite's
# single source file), zlib is Debian's build.
packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libgif-dev nlohmann-json3-dev zlib1g-dev
    libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-droid-fallback
    libssl-dev
    libsqlite3-dev
    libpq-dev postgresql
    libgtest-dev libgmock-dev
    libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth imagemagick chromium
    dbus at-spi2-core python3-pyatspi
    ngircd openssl qstat
    qtkeychain-qt6-dev gnome-keyring python3
    desktop-file-utils
    lintian debootstrap
    g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev dpkg-dev tcl
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# ircd-ircu for the IRC tests, once (they fetch it themselves otherwise).
prepare_ircu="$(dirname "$0")/prepare-ircu.sh"
if ! "$prepare_ircu" >/dev/null 2>&1; then
    $SUDO apt-get update -qq
    "$prepare_ircu" >/dev/null ||
        echo "scripts/prepare-ircu.sh failed; the ircd-ircu test will say why" >&2
fi
