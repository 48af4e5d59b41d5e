# Native: the tests, the build tools and the benchmarks.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
enable_testing()
include(GoogleTest)

file(GLOB_RECURSE QWIB_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
add_executable(qwib_tests ${QWIB_TEST_SOURCES})
target_link_libraries(qwib_tests PRIVATE qwib_game GTest::gtest GTest::gtest_main Threads::Threads)
target_compile_definitions(qwib_tests PRIVATE QWIB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(qwib_tests DISCOVERY_TIMEOUT 60)

# After the test binary: the tools link their own tests into it.
add_subdirectory(tools)

find_package(benchmark QUIET)
if(benchmark_FOUND)
  file(GLOB QWIB_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/bench/*_bench.cpp)
  if(QWIB_BENCH_SOURCES)
    add_executable(qwib_bench ${QWIB_BENCH_SOURCES} ${CMAKE_SOURCE_DIR}/tests/bench/late_game_state.cpp)
    target_link_libraries(qwib_bench PRIVATE qwib_game benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(qwib_bench PRIVATE QWIB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endif()
endif()
include(cmake/host.cmake)
