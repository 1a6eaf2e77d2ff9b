#!/usr/bin/env bash
# Builds the Debian package skarvell_<version>_amd64.deb from a build tree
# (default build/, or SKARVELL_BUILD_DIR), checks it with lintian and prints
# its path. The tree is configured for the prefix /usr first: that changes
# where files are installed, not how anything is compiled, so a tree that was
# just built is not built again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SKARVELL_BUILD_DIR:-$root/build}"

fail() {
    echo "package.sh: $*" >&2
    exit 1
}

[ -f "$build/CMakeCache.txt" ] ||
    fail "$build is not a build tree: build it first (scripts/build.sh, or SKARVELL_BUILD_DIR)"
for tool in cpack dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done

cmake -S "$root" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
[ -f "$build/CPackConfig.cmake" ] ||
    fail "$build builds no package: it needs SKARVELL_GUI=ON and SKARVELL_REPORTER=ON"

# The two programs, in case the tree is not built yet or only in part; in a
# tree that was just built this does nothing.
cmake --build "$build" -j "$(nproc)" --target skarvell skarvell-reporter >/dev/null
out="$build/package"
mkdir -p "$out"
rm -f "$out"/skarvell_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 || {
    cat "$out.log" >&2
    fail "cpack failed"
}
shopt -s nullglob
debs=("$out"/skarvell_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages in $out, not one"
deb="${debs[0]}"

# Errors fail; the warnings kept are listed, with their reasons, in README.md.
lintian --fail-on error --tag-display-limit 0 "$deb" ||
    fail "lintian found errors in $deb"
echo "$deb"
