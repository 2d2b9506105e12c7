# What both mingw-w64 toolchains share. The including file sets mingw_triple,
# mingw_bits (32 or 64), wine_arch (win32 or win64) and BODOSVIT_WINE (the loader).
set(CMAKE_SYSTEM_NAME Windows)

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
set(BODOSVIT_WINEPREFIX "${CMAKE_BINARY_DIR}/../prefix-${mingw_arch_name}" CACHE PATH
    "Wine prefix in which ctest runs the ${mingw_bits}-bit tests")
find_program(BODOSVIT_ENV NAMES env NO_CMAKE_FIND_ROOT_PATH)
if(BODOSVIT_WINE AND BODOSVIT_ENV)
  get_filename_component(bodosvit_wineprefix "${BODOSVIT_WINEPREFIX}" ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${BODOSVIT_ENV} WINEPREFIX=${bodosvit_wineprefix} WINEARCH=${wine_arch} WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY= ${BODOSVIT_WINE})
endif()
