# Cross build for Debian's s390x (IBM Z, 64-bit big-endian): Debian's clang
# targets it with Debian's cross-built C and C++ libraries and binutils
# (libc6-dev-s390x-cross, libstdc++-12-dev-s390x-cross, binutils-s390x-linux-gnu);
# the tests and the tools run under qemu-user. Debian's g++-s390x-linux-gnu
# would do as well, but it cannot be installed beside g++-multilib, which
# the 32-bit x86 run needs. scripts/run-cross s390x builds and tests with it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_C_COMPILER_TARGET s390x-linux-gnu)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# -L: the target's C library and loader, which qemu finds under that root.
find_program(ZTIME_QEMU qemu-s390x REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZTIME_QEMU} -L /usr/s390x-linux-gnu)
