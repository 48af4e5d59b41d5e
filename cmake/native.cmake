# Native: the tests, the build tools and the benchmarks.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
enable_testing()
include(GoogleTest)

# What every test binary links; the build tools add the cores their tests exercise.
add_library(qwib_test_deps INTERFACE)
target_link_libraries(qwib_test_deps INTERFACE qwib_game GTest::gtest GTest::gtest_main Threads::Threads)
target_compile_definitions(qwib_test_deps INTERFACE QWIB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# Helpers that tests of several folders share (tests/<area>/*_rig.cpp).
file(GLOB QWIB_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/*_rig.cpp)
add_library(qwib_test_support STATIC ${QWIB_TEST_SUPPORT_SOURCES})
target_link_libraries(qwib_test_support PUBLIC qwib_test_deps)
qwib_unity_by_area(qwib_test_support)

# One test binary per folder of tests/, so a change to one area's tests relinks only its
# binary. Sources outside that layout (a tool's own tests) name their folder themselves.
file(GLOB QWIB_TEST_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*)
set(QWIB_TEST_BINARIES)
foreach(dir ${QWIB_TEST_DIRS})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT sources)
    continue()
  endif()
  get_filename_component(area ${dir} NAME)
  set(bin qwib_tests_${area})
  add_executable(${bin} ${sources})
  target_link_libraries(${bin} PRIVATE qwib_test_support qwib_test_deps)
  gtest_discover_tests(${bin} DISCOVERY_TIMEOUT 60)
  qwib_unity_by_area(${bin})
  if(QWIB_PCH)
    # The test binaries share their flags, so one precompiled header serves them all.
    if(QWIB_TEST_BINARIES)
      list(GET QWIB_TEST_BINARIES 0 first)
      target_precompile_headers(${bin} REUSE_FROM ${first})
    else()
      target_precompile_headers(${bin} PRIVATE ${QWIB_PCH_HEADERS} <gtest/gtest.h>)
    endif()
  endif()
  list(APPEND QWIB_TEST_BINARIES ${bin})
endforeach()

# After the test binaries: the tools link their own tests into them.
add_subdirectory(tools)

find_package(benchmark QUIET)
if(benchmark_FOUND)
  file(GLOB QWIB_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/bench/*_bench.cpp)
  if(QWIB_BENCH_SOURCES)
    # Built for `make bench` only.
    add_executable(qwib_bench EXCLUDE_FROM_ALL ${QWIB_BENCH_SOURCES} ${CMAKE_SOURCE_DIR}/tests/bench/late_game_state.cpp)
    target_link_libraries(qwib_bench PRIVATE qwib_game benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(qwib_bench PRIVATE QWIB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endif()
endif()
include(cmake/host.cmake)
