# qv_add_test(name [TIMED] [THREADS] SOURCES ... LIBS ...): one GoogleTest program, registered with CTest.
# TIMED: its tests talk to a peer in real time (a pseudo-terminal printer, a live server) with
# short time-outs. They carry the label "realtime": scripts/run-tests runs them after the others,
# a few side by side (they mostly wait on their peer), so busy compiling-style tests never starve
# them. Run them by hand the same way: `ctest -L realtime -j 6`.
# THREADS: its tests run several threads or clients at once on shared objects; they carry the
# label "threads", the tests the thread-sanitizer tree runs. A test has one label, the names
# joined by '-' ("realtime-threads"): the test discovery cannot pass a list, and `ctest -L`
# matches a part of the label. The target thread_tests builds every such program (the
# thread-sanitizer tree builds only it).
if(NOT TARGET thread_tests)
  add_custom_target(thread_tests)
endif()

# Every test source reads the test framework's and the standard library's large headers: about a
# second each time, most of a small test file. QV_TEST_PCH compiles them once per tree into one
# precompiled header that every test program reuses. Off when a compiler cache is in front (the
# developers' builds): the cache cannot keep sources that read a precompiled header, and it saves
# more. The header changes nothing a test sees: each source still includes what it uses.
if(DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER} OR CMAKE_CXX_COMPILER_LAUNCHER)
  set(qv_test_pch_default OFF)
else()
  set(qv_test_pch_default ON)
endif()
option(QV_TEST_PCH "Compile the test framework's headers once for all test programs" ${qv_test_pch_default})
# In the sanitizer tree the test code is compiled without UndefinedBehaviorSanitizer. Its checks are
# for the code under test, which keeps them (the libraries, and each library source a test program
# compiles in); in the test framework's large inline code they cost a third of the tree's test
# compile time, the tree's longest step. AddressSanitizer stays, so the buffers a test hands to the
# code under test keep their guard zones.
set(qv_test_code_options -O0 -g1)
if(QV_SANITIZE)
  list(APPEND qv_test_code_options -fno-sanitize=undefined)
endif()

if(QV_TEST_PCH AND NOT TARGET qv_test_pch)
  # An executable like the test programs, so that it is compiled with the same flags (a header
  # compiled with others is not used).
  file(WRITE ${CMAKE_BINARY_DIR}/qv_test_pch.cpp "int main() { return 0; }\n")
  add_executable(qv_test_pch EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/qv_test_pch.cpp)
  target_link_libraries(qv_test_pch PRIVATE GTest::gtest Threads::Threads)
  target_compile_options(qv_test_pch PRIVATE ${qv_test_code_options})
  target_precompile_headers(qv_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <array> <atomic> <chrono> <cstdint> <cstdlib> <cstring> <fstream>
    <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <thread> <vector>)
endif()

set(QV_TEST_UNITY_BATCH 8 CACHE STRING "Test sources compiled together as one unit (0: a program's all)")

function(qv_add_test name)
  cmake_parse_arguments(T "TIMED;THREADS" "" "SOURCES;LIBS;ANSWER_CODES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # Test code gains nothing from optimisation or full debug records, and it is most of the build:
  # compiled plainly, with line tables only (enough for failure traces). The code under test keeps
  # its tree's flags.
  target_compile_options(${name} PRIVATE ${qv_test_code_options})
  # A program's test files (named ...Test.cpp) are compiled a few at a time as one unit: each unit
  # reads the large headers (the framework's, the simulator's, the printer classes') and emits
  # their inline code once instead of once per file, which halves the test programs' compile time.
  # Each file still stands alone (it includes what it uses), but names at file scope, even in an
  # anonymous namespace, must differ between the test files of one program (kCode128Cases, not
  # kCases). Other sources (fixtures, fakes, the library's own files) are compiled alone. GCC
  # warns about a test class derived from a fixture in an anonymous namespace of an included file:
  # harmless in a unit made of whole sources.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_TEST_UNITY_BATCH})
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  foreach(source IN LISTS T_SOURCES)
    if(NOT source MATCHES "Test\\.cpp$")
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    # A library source compiled into a test program (outside every tests folder) is code under
    # test: it keeps the tree's own checks, and so does without the test framework's header.
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(QV_SANITIZE AND NOT path MATCHES "/tests/")
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -fsanitize=undefined
                                  SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  if(QV_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM qv_test_pch)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # LSAN_OPTIONS: the font libraries' process-long caches are not leaks (cmake/lsan.supp).
  set(props ENVIRONMENT "QV_BIN_DIR=${QV_OUT}"
            ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  set(labels)
  if(T_TIMED)
    list(APPEND labels realtime)
  endif()
  if(T_THREADS)
    list(APPEND labels threads)
    add_dependencies(thread_tests ${name})
  endif()
  if(labels)
    list(JOIN labels "-" label)
    list(APPEND props LABELS ${label})
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
  # ANSWER_CODES way...: the program's tests once more for each way the simulated printers answer
  # the codes the protocol leaves open (the simulator benches read --answer-codes=WAY[:SEED]), as
  # "<way>/<test>".
  foreach(way IN LISTS T_ANSWER_CODES)
    string(REPLACE ":" "-" prefix "${way}")
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests DISCOVERY_TIMEOUT 60
                         TEST_PREFIX "${prefix}/" EXTRA_ARGS "--answer-codes=${way}" PROPERTIES ${props})
  endforeach()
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
