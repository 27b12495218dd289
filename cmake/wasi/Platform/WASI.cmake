# What CMake needs to know of WASI beyond its defaults (it ships no module
# for it before 3.29's): programs are .wasm modules and nothing is shared.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
