# Cross build for Debian's s390x (IBM Z, 64-bit big-endian); the tests and
# the tools run under qemu-s390x. scripts/run-cross s390x builds and tests
# with it.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ztime_cross_triple s390x-linux-gnu)
set(ztime_cross_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
