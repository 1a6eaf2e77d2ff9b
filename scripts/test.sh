#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors and runs
# every test; builds the Debian package from that tree and tests it in a clean
# Debian 12 root; then cross-builds the core and its unit tests for Windows
# and runs them under Wine; then builds the core and its unit tests once more
# under AddressSanitizer and UndefinedBehaviorSanitizer and runs them; then builds
# the fuzz targets with clang and runs each for a bounded number of inputs.
# The soak tests (label "soak", minutes of mostly waiting) run beside the
# package, Windows, sanitizer and fuzz stages and are checked at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

"$root/scripts/install-deps.sh"

echo "== build (warnings are errors)"
SKARVELL_BUILD_DIR="$root/build-ci" "$root/scripts/build.sh" -DSKARVELL_WERROR=ON
echo "== tests"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$root/build-ci" --output-on-failure -j 2 --timeout 300 -LE soak

# The soak tests wait for minutes with little to do: they run beside the
# package's test and the sanitizer and fuzz builds; their result is taken at the end.
echo "== soak tests (beside the next stages; their output follows at the end)"
soak_log="$root/build-ci/soak-tests.log"
ctest --test-dir "$root/build-ci" --output-on-failure --timeout 900 -L soak >"$soak_log" 2>&1 &
soak_pid=$!
# A stage that fails ends the command: the soak tests end with it.
trap 'kill "$soak_pid" 2>/dev/null || true' EXIT

# The Debian package from the same tree (nothing is built again), checked by
# lintian and installed, run, removed and purged in a clean Debian 12 root.
echo "== Debian package"
SKARVELL_BUILD_DIR="$root/build-ci" "$root/scripts/package.sh"
if [ "$(id -u)" -eq 0 ]; then
    SKARVELL_BUILD_DIR="$root/build-ci" "$root/scripts/test-package.sh"
else
    sudo SKARVELL_BUILD_DIR="$root/build-ci" "$root/scripts/test-package.sh"
fi

echo "== core unit tests on Windows (MinGW-w64, Wine)"
"$root/scripts/test-windows.sh"

echo "== core and unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
SKARVELL_BUILD_DIR="$root/build-asan" "$root/scripts/build.sh" \
    -DSKARVELL_WERROR=ON -DSKARVELL_GUI=OFF -DSKARVELL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j 2 --timeout 300 -L 'unit|lab'

echo "== fuzz targets (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer), a bounded run each"
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DSKARVELL_FUZZ=ON -DSKARVELL_WERROR=ON \
    -DSKARVELL_GUI=OFF -DSKARVELL_TESTS=OFF -DSKARVELL_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-fuzz" -j "$(nproc)" --target fuzz_targets
ctest --test-dir "$root/build-fuzz" --output-on-failure -j 2 -L fuzz

echo "== soak tests"
soak_status=0
wait "$soak_pid" || soak_status=$?
trap - EXIT
cat "$soak_log"
exit "$soak_status"
