# Cross-building the program, its libraries and tests for 64-bit Windows
# with Debian's mingw-w64; the tests run under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
