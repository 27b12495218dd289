# Cross build for Debian's armhf (32-bit ARM, hard float): Debian's clang
# targets it with Debian's cross-built C and C++ libraries and binutils
# (libc6-dev-armhf-cross, libstdc++-12-dev-armhf-cross, binutils-arm-linux-gnueabihf);
# the tests and the tools run under qemu-user. Debian's g++-arm-linux-gnueabihf
# would do as well, but it cannot be installed beside g++-multilib, which
# the 32-bit x86 run needs. scripts/run-cross armhf builds and tests with it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_C_COMPILER_TARGET arm-linux-gnueabihf)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# -L: the target's C library and loader, which qemu finds under that root.
find_program(ZTIME_QEMU qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZTIME_QEMU} -L /usr/arm-linux-gnueabihf)
