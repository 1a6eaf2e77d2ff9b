#!/usr/bin/env bash
# Installs the Debian packages Skarvell needs to build, test and run.
# Does nothing when they are all there already.
set -euo pipefail

# The IRC tests run a real ngircd (openssl makes its TLS certificate). Not
# ircd-ircu: Debian 12's package conflicts with ngircd and its binary refuses
# to start (built for more connections than its own tables hold); the tests
# play the ircu family's rules with a server of their own.
packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libgif-dev nlohmann-json3-dev zlib1g-dev
    libfreetype-dev fonts-dejavu-core fonts-droid-fallback
    libgtest-dev libgmock-dev
    libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth imagemagick chromium
    dbus at-spi2-core python3-pyatspi
    ngircd openssl qstat
    desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
