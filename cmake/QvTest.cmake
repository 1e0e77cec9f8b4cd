# qv_add_test(name [TIMED] SOURCES ... LIBS ...): one GoogleTest program, registered with CTest.
# TIMED: its tests talk to a peer in real time (a pseudo-terminal printer, a live server) with
# short time-outs; ctest runs such tests one at a time so a busy machine cannot starve them.
function(qv_add_test name)
  cmake_parse_arguments(T "TIMED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # LSAN_OPTIONS: the font libraries' process-long caches are not leaks (cmake/lsan.supp).
  set(props ENVIRONMENT "QV_BIN_DIR=${QV_OUT}"
            ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  if(T_TIMED)
    list(APPEND props RESOURCE_LOCK realtime)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
endfunction()

# qv_add_bench(name SOURCES ... LIBS ...): a Google Benchmark program (not run by the tests).
function(qv_add_bench name)
  if(NOT QV_BENCH)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} benchmark::benchmark Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# qv_add_fuzz(name SOURCES ... LIBS ...): a libFuzzer target, built only in the fuzz tree
# (clang, -DQV_FUZZ=ON, `make fuzz`), into <build>/fuzz/. CI runs each for a short bounded time.
if(NOT TARGET fuzzers)
  add_custom_target(fuzzers)
endif()
function(qv_add_fuzz name)
  if(NOT QV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Threads::Threads)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzzers ${name})
endfunction()
