#!/usr/bin/env bash
# The core on Windows: cross-builds the core libraries and their unit tests
# with MinGW-w64 (cmake/mingw-w64-x86_64.cmake, SKARVELL_CORE_ONLY), with
# giflib, FreeType and SQLite built once from Debian's sources into the build
# folder (scripts/windows-deps.sh), and runs
# each test program once under Wine (wine64, no display needed), with the
# Wine prefix in the build folder. The build is -O0 without debug
# information: the tests, not the code's speed, are the point, and a failing
# test says what failed; debug information alone costs a quarter of the
# stage's compile time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKARVELL_WINDOWS_BUILD_DIR:-$root/build-windows}"
start=$SECONDS

"$root/scripts/windows-deps.sh" "$build/deps"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 \
    -DSKARVELL_MINGW_PREFIX="$build/deps" -DSKARVELL_CORE_ONLY=ON -DSKARVELL_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"

# A prefix of its own, made once before the tests start side by side.
# Without Mono and Gecko: the tests are console programs.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine64=/usr/lib/wine/wine64 # Debian's wine64 keeps its loader off the PATH
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine64" wineboot --init >/dev/null 2>&1
fi
# The graphs' font as a Windows user may have it installed: Wine brings no
# Verdana or Arial, and DejaVu Sans comes third on Windows (src/war/FontFiles.cpp).
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/"

status=0
ctest --test-dir "$build" --output-on-failure -j 2 --timeout 600 -L unit || status=$?

# What ran: the programs' own counts, from ctest's log of their output.
log="$build/Testing/Temporary/LastTest.log"
passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' "$log" | awk '{s += $1} END {print s + 0}')
skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:/\1/p;s/^\[  SKIPPED \] \([0-9]*\) tests\?\.$/\1/p' "$log" |
    awk '{s += $1} END {print s + 0}')
programs=$(grep -c '^[0-9]*/[0-9]* Test: ' "$log" || true)
echo "Windows (MinGW-w64, Wine): $passed unit tests passed, $skipped skipped, in $programs test programs;" \
    "stage time $((SECONDS - start)) s"
exit "$status"
