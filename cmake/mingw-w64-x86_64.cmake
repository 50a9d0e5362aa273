# Cross-compiling Quadrel for 64-bit Windows with Debian's MinGW-w64 toolchain (the POSIX thread
# model, which std::thread needs). `make windows` and `make test-windows` pass this file to CMake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUADREL_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${QUADREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUADREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUADREL_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross sysroot and from what the project builds for the target
# (GoogleTest under build-win-deps); programs such as cmake itself come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUADREL_MINGW_TRIPLE} ${CMAKE_CURRENT_LIST_DIR}/../build-win-deps/prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run under Wine here; CTest starts each test program through it.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
