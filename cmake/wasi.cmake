# Cross build for WebAssembly (wasm32-wasi) with Debian's clang, lld and
# wasi-libc (packages clang-14, lld-14, wasi-libc, libclang-rt-14-dev-wasm32;
# libc++-14-dev-wasm32 and libc++abi-14-dev-wasm32 for the C++ runtime that
# the tool needs). Programs are .wasm files run by Node's WASI
# (cmake/wasi/run.mjs, the build's emulator). scripts/run-wasm builds and
# checks everything with it.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/wasi)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# WebAssembly without its exception-handling extension has no way to unwind,
# and Debian's libc++ for it is built without exceptions: a C++ program here
# (the tool, for its std::string) is compiled without them too, so a failure
# inside the library ends the program (abort) where it would have thrown.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
# MinSizeRel, the build scripts/run-wasm measures, optimises for size as far
# as clang goes: -Oz takes some 6 KB (a tenth of the code) off a program
# over -Os, at a speed that matters little where a module's download does.
set(CMAKE_C_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "C flags of MinSizeRel builds")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "C++ flags of MinSizeRel builds")
# A WASI program is one static module: compile checks link an executable.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Appended to: a project that finds an installed ztime adds its prefix
# (-DCMAKE_FIND_ROOT_PATH=PREFIX).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(ZTIME_NODE NAMES node nodejs REQUIRED)
# Older Node versions want the flag for node:wasi; Node 20 accepts it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZTIME_NODE} --no-warnings --experimental-wasi-unstable-preview1
  ${CMAKE_CURRENT_LIST_DIR}/wasi/run.mjs)
