# What cmake/armhf.cmake and cmake/s390x.cmake share: Debian's clang targets
# ztime_cross_triple with Debian's cross-built C and C++ libraries and
# binutils for it (libc6-dev-ARCH-cross, libstdc++-12-dev-ARCH-cross,
# binutils-TRIPLE), and the programs run under qemu-user (ztime_cross_qemu).
# Debian's g++-TRIPLE would do as well, but it cannot be installed beside
# g++-multilib, which the 32-bit x86 run needs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_C_COMPILER_TARGET ${ztime_cross_triple})
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET ${ztime_cross_triple})
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ztime_cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# -L: the target's C library and loader, which qemu finds under that root.
find_program(ZTIME_QEMU ${ztime_cross_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZTIME_QEMU} -L /usr/${ztime_cross_triple})
