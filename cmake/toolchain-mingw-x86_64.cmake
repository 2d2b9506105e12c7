# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix thread model: the
# win32 one has no std::thread or std::mutex, which GoogleTest needs). The programs are
# linked statically, so Wine needs no MinGW DLLs, and ctest runs them through Wine.
#   cmake -S . -B build/windows/x86_64 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake -DBODOSVIT_PANEL=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Libraries, headers and packages come from the target's tree only, never the host's:
# a host GoogleTest found here would be a Linux library.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests run in a Wine prefix of their own next to the build, never in ~/.wine.
# scripts/test-windows makes it (with no COM port links) and keeps a wineserver up.
set(BODOSVIT_WINEPREFIX "${CMAKE_BINARY_DIR}/../prefix-x86_64" CACHE PATH
    "Wine prefix in which ctest runs the 64-bit tests")
# Debian keeps the 64-bit loader out of PATH.
find_program(BODOSVIT_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT BODOSVIT_WINE)
  find_program(BODOSVIT_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
endif()
find_program(BODOSVIT_ENV NAMES env NO_CMAKE_FIND_ROOT_PATH)
if(BODOSVIT_WINE AND BODOSVIT_ENV)
  get_filename_component(bodosvit_wineprefix "${BODOSVIT_WINEPREFIX}" ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${BODOSVIT_ENV} WINEPREFIX=${bodosvit_wineprefix} WINEARCH=win64 WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY= ${BODOSVIT_WINE})
endif()
