#!/usr/bin/env bash
# The third-party libraries the war and what is above it need on Windows,
# which Debian does not ship for MinGW-w64: giflib, FreeType and SQLite, built
# as static libraries from Debian 12's own source packages (with Debian's
# patches) by the cross compiler, into a prefix that the Windows build finds
# (cmake/mingw-w64-x86_64.cmake, SKARVELL_MINGW_PREFIX). zlib comes from
# Debian's libz-mingw-w64-dev, nlohmann-json is header-only and taken from
# the build machine.
#
#   scripts/windows-deps.sh <prefix>
#
# The sources are fetched with apt-get through a deb-src list of its own in
# the prefix's folder (nothing is written to /etc, no root needed). Built
# once: a second run with the same versions finds the prefix ready. Only what
# the program uses is built, at -O1 without debug information: FreeType with
# the TrueType, SFNT, PostScript names, auto-hinter and smooth modules (no
# zlib, bzip2, PNG, HarfBuzz or Brotli), SQLite from its amalgamation.
set -euo pipefail
prefix="$1"
work="$prefix.src"

# The upstream versions the build expects (Debian 12); Debian's own revision
# (security updates) is whatever the archive has.
giflib_version=5.2.1
freetype_version=2.12.1+dfsg
sqlite_version=3.40.1
stamp="$prefix/.built-giflib-$giflib_version-freetype-$freetype_version-sqlite-$sqlite_version"
if [ -f "$stamp" ]; then
    exit 0
fi

host=x86_64-w64-mingw32
cc="$host-gcc-posix"
ar="$host-gcc-ar-posix"
cflags=(-O1 -g0 -w)
jobs="$(nproc)"

rm -rf "$prefix" "$work"
mkdir -p "$prefix/include" "$prefix/lib" "$work/lists/partial" "$work/cache"

# The source packages.
printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    >"$work/debian.sources"
apt=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work" -o "Dir::State::Lists=$work/lists"
    -o "Dir::Cache=$work/cache" -qq)
if ! apt-get "${apt[@]}" update ||
    ! (cd "$work" && apt-get "${apt[@]}" source --download-only giflib freetype sqlite3); then
    echo "windows-deps: the source packages giflib, freetype and sqlite3 could not be fetched from deb.debian.org" >&2
    exit 1
fi
for orig in "giflib_$giflib_version.orig.tar.gz" "freetype_$freetype_version.orig.tar.xz" \
    "sqlite3_$sqlite_version.orig.tar.xz"; do
    if [ ! -f "$work/$orig" ]; then
        echo "windows-deps: expected $orig, the archive has: $(cd "$work" && ls -- *.orig.tar.* | tr '\n' ' ')" >&2
        exit 1
    fi
done
for package in giflib freetype sqlite3; do
    (cd "$work" && dpkg-source --no-check -x "$(ls "$package"_*.dsc)" >/dev/null)
done

# Compiles the given C files in parallel into one static library.
compile() {
    local library="$1" objects="$2"
    shift 2
    mkdir -p "$objects"
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
        'exec "$0" "${@}" -c "{}" -o "'"$objects"'/$(basename "{}" .c).o"' "$cc" "${cflags[@]}" "${extra[@]}"
    "$ar" rcs "$prefix/lib/$library" "$objects"/*.o
}

# giflib: the library's files, not its tools.
src="$work/giflib-$giflib_version"
extra=(-I"$src")
compile libgif.a "$work/obj/gif" "$src"/{dgif_lib,egif_lib,gifalloc,gif_err,gif_font,gif_hash,openbsd-reallocarray,quantize}.c
cp "$src/gif_lib.h" "$prefix/include/"

# FreeType: its own configuration files say which modules and options.
src="$work/freetype-$freetype_version"
sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB|/* #define FT_CONFIG_OPTION_USE_ZLIB */|' \
    "$src/include/freetype/config/ftoption.h"
cat >"$src/include/freetype/config/ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
EOF
extra=(-DFT2_BUILD_LIBRARY -I"$src/include")
compile libfreetype.a "$work/obj/freetype" \
    "$src"/src/base/{ftsystem,ftinit,ftdebug,ftbase,ftbbox,ftbitmap,ftglyph,ftmm,ftsynth}.c \
    "$src"/src/{truetype/truetype,sfnt/sfnt,psnames/psnames,autofit/autofit,smooth/smooth}.c
mkdir -p "$prefix/include/freetype2"
cp -r "$src/include/ft2build.h" "$src/include/freetype" "$prefix/include/freetype2/"

# SQLite: the amalgamation made by its own build on the build machine (tclsh),
# then compiled once by the cross compiler, thread-safe as Debian's.
src="$work/sqlite3-$sqlite_version"
(cd "$src" && ./configure --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
extra=(-DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_ENABLE_COLUMN_METADATA)
compile libsqlite3.a "$work/obj/sqlite" "$src/sqlite3.c"
cp "$src/sqlite3.h" "$src/sqlite3ext.h" "$prefix/include/"

# nlohmann-json: the build machine's headers and CMake files, for any target.
cp -r /usr/include/nlohmann "$prefix/include/"
mkdir -p "$prefix/share/cmake"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

rm -rf "$work"
touch "$stamp"
