# Cross-compiles for 32-bit Windows with Debian's mingw-w64 (posix thread model: the
# win32 one has no std::thread or std::mutex, which GoogleTest needs). The programs are
# linked statically, so Wine needs no MinGW DLLs, and ctest runs them through Wine.
#   cmake -S . -B build/windows/i686 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DBODOSVIT_PANEL=OFF
set(CMAKE_SYSTEM_PROCESSOR x86)
set(mingw_triple i686-w64-mingw32)
set(mingw_arch_name i686)
set(mingw_bits 32)
set(wine_arch win32)
# Debian's wine starts the 32-bit loader (wine32 from the i386 architecture).
find_program(BODOSVIT_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
