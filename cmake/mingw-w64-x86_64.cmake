# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64,
# its posix threads variant for std::thread and std::mutex). The programs are
# linked statically against libgcc, libstdc++ and winpthread, so they run
# under Wine, or on Windows, without copies of the compiler's DLLs.
#
#   cmake -S . -B build-win -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DSKARVELL_CORE_ONLY=ON \
#         -DSKARVELL_MINGW_PREFIX=$PWD/build-win-deps
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(CMAKE_AR ${_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers of the target only; programs of the build machine.
# SKARVELL_MINGW_PREFIX: a folder of further target libraries, searched
# first (giflib, FreeType, SQLite and nlohmann-json, which Debian has no
# MinGW-w64 build of: scripts/windows-deps.sh builds them).
set(CMAKE_FIND_ROOT_PATH ${SKARVELL_MINGW_PREFIX} /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# libz.a, not zlib1.dll's import library.
set(ZLIB_USE_STATIC_LIBS ON)

# The test programs run under Wine's 64-bit loader on this machine.
find_program(SKARVELL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(SKARVELL_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SKARVELL_WINE64})
endif()
