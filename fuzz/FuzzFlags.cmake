# Included by the top CMakeLists.txt before any library is defined, so that
# every library the fuzz targets link (JUCE included) carries the coverage
# hooks libFuzzer steers by and the same sanitizers as the targets.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VT_FUZZ needs clang (CC=clang CXX=clang++ in a build dir of its own)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only)
add_link_options(-fsanitize=address,undefined)
