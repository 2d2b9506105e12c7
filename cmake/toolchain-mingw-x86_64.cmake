# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix thread model: the
# win32 one has no std::thread or std::mutex, which GoogleTest needs). The programs are
# linked statically, so Wine needs no MinGW DLLs, and ctest runs them through Wine.
#   cmake -S . -B build/windows/x86_64 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake -DBODOSVIT_PANEL=OFF
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(mingw_triple x86_64-w64-mingw32)
set(mingw_arch_name x86_64)
set(mingw_bits 64)
set(wine_arch win64)
# Debian keeps the 64-bit loader out of PATH.
find_program(BODOSVIT_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT BODOSVIT_WINE)
  find_program(BODOSVIT_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
