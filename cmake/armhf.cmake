# Cross build for Debian's armhf (32-bit ARM, hard float), whose C library
# keeps time_t in 32 bits; the tests and the tools run under qemu-arm.
# scripts/run-cross armhf builds and tests with it.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ztime_cross_triple arm-linux-gnueabihf)
set(ztime_cross_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
