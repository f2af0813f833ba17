# Precompiled headers: parsing the standard library was about half of a unit's compile.
# They hold only headers from outside the project (ours change often, and a precompiled
# one would hide a missing include); a build with ENGINE_PCH=OFF shows that every source
# still includes what it uses. One header is built per flag set and reused by the targets
# of that set: the compiler refuses one made with other flags (-Winvalid-pch, an error
# under ENGINE_WARNINGS_AS_ERRORS).
set(ENGINE_PCH_STANDARD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <deque> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex>
  <new> <random> <set> <sstream> <string> <string_view> <thread> <type_traits>
  <unordered_map> <utility> <vector>)

# The engine's libraries, its programs and the benchmarks share the one made for the
# foundation (all of them link it, so its flags are theirs). The network transport and
# the services program over it build without: they lack the window layer's definitions,
# and their few units would not repay a header of their own.
set(ENGINE_PCH_REUSERS engine engine_navigation engine_occlusion ZentuPlayer zentu_build_game_data
  engine_bench fuzz_support)
# The fuzz targets are a unit each.
if(TARGET engine_fuzzers)
  get_property(fuzz_targets DIRECTORY ${CMAKE_SOURCE_DIR}/fuzz PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${fuzz_targets})
    get_property(type TARGET ${target} PROPERTY TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND ENGINE_PCH_REUSERS ${target})
    endif()
  endforeach()
endif()
target_precompile_headers(engine_foundation PRIVATE ${ENGINE_PCH_STANDARD_HEADERS})
# Some of them have -pthread from a library's flags, the foundation not: clang takes a
# header only where that matches.
target_compile_options(engine_foundation PRIVATE -pthread)
foreach(target ${ENGINE_PCH_REUSERS})
  if(TARGET ${target})
    target_precompile_headers(${target} REUSE_FROM engine_foundation)
    target_compile_options(${target} PRIVATE -pthread)
  endif()
endforeach()

# The test binaries: the standard headers and the test framework.
target_precompile_headers(engine_tests PRIVATE ${ENGINE_PCH_STANDARD_HEADERS} <gtest/gtest.h>)
# The library tests have none of the engine tests' definitions: a set of their own.
target_precompile_headers(engine_library_tests PRIVATE ${ENGINE_PCH_STANDARD_HEADERS} <gtest/gtest.h>)

# The Direct3D 9 reference device is position-independent with hidden symbols: a set of
# its own (the Direct3D 11 one is a single unit).
target_precompile_headers(d3d9 PRIVATE ${ENGINE_PCH_STANDARD_HEADERS})

# g++ before 13 drops the diagnostic pragmas of a precompiled header (PR 64117), and
# libstdc++'s char_traits.h turns off -Warray-bounds and -Wstringop-overflow/-overread
# around its copies that way: built with the header, dozens of units' string building
# trip those false reports. Those compilers build the header's users without the three
# warnings (a build with ENGINE_PCH=OFF still has them).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  foreach(target engine_foundation ${ENGINE_PCH_REUSERS} engine_tests engine_library_tests d3d9)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    endif()
  endforeach()
endif()
