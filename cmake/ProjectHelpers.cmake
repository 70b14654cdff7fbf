# Small helpers shared by every folder of the tree.

# Adds each listed folder (relative to the top of the tree) that has a CMakeLists.txt; folders
# appear as their work lands.
function(project_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory("${CMAKE_SOURCE_DIR}/${dir}" "${CMAKE_BINARY_DIR}/${dir}")
    endif()
  endforeach()
endfunction()

# Adds every direct sub-folder of `parent` that has a CMakeLists.txt, in name order.
function(project_add_subdirs_under parent)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_SOURCE_DIR}/${parent}"
       "${CMAKE_SOURCE_DIR}/${parent}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${parent}/${child}"
       AND EXISTS "${CMAKE_SOURCE_DIR}/${parent}/${child}/CMakeLists.txt")
      add_subdirectory("${parent}/${child}")
    endif()
  endforeach()
endfunction()

# Collects the .cpp and .h files of the current folder (not recursive).
function(project_glob_sources out)
  file(GLOB found CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# What every test runs with, set as its CTest environment so that `ctest` alone runs the tests as the
# test command does: the sanitizers' options (LeakSanitizer with the tree's suppression file, for the
# font library's one-time caches), Qt's offscreen platform, and a print server that is not there, so
# that no test finds the machine's own printers (the print-queue tests start a scheduler of their
# own). A test's own entries come after these and win.
set(PROJECT_TEST_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "QT_QPA_PLATFORM=offscreen"
  "CUPS_SERVER=${CMAKE_BINARY_DIR}/testhome/no-print-server.sock")

# project_test_environment(<test> [<VAR=value>...])
# Sets a test's CTest environment: the common entries above, then the given ones.
function(project_test_environment test)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${PROJECT_TEST_ENVIRONMENT};${ARGN}")
endfunction()

# project_add_gtest(<name> LABEL <label> SOURCES <files...> LIBS <targets...> [ENV <VAR=value>...] [TIMEOUT <s>])
# One GoogleTest program registered with CTest. Each test gets private XDG folders so that
# settings, data and scratch files never touch the developer's own.
function(project_add_gtest name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    PROJECT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PROJECT_BINARY_DIR="${CMAKE_BINARY_DIR}"
    PROJECT_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(home "${CMAKE_BINARY_DIR}/testhome/${name}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT})
  project_test_environment(${name} "XDG_CONFIG_HOME=${home}/config" "XDG_DATA_HOME=${home}/data"
    "XDG_CACHE_HOME=${home}/cache" "XDG_CONFIG_DIRS=${home}/etc-xdg" "XDG_RUNTIME_DIR=${home}/run" ${T_ENV})
  file(MAKE_DIRECTORY "${home}/config" "${home}/data" "${home}/cache" "${home}/etc-xdg" "${home}/run")
  # Qt wants the runtime folder private to its user.
  file(CHMOD "${home}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# project_add_fuzzer(<name> <source> <libs...>)
# A libFuzzer target; its seed corpus is fuzz/corpus/<name>/ (may be empty). CTest runs it for a
# short bounded time under the label "fuzz", writing new inputs to a scratch folder only.
function(project_add_fuzzer name source)
  if(NOT PROJECT_FUZZ)
    return()
  endif()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARGN})
  set(seeds "${CMAKE_SOURCE_DIR}/fuzz/corpus/${name}")
  set(scratch "${CMAKE_BINARY_DIR}/fuzz-scratch/${name}")
  file(MAKE_DIRECTORY "${scratch}")
  if(NOT DEFINED ENV{FUZZ_SECONDS})
    set(seconds 10)
  else()
    set(seconds $ENV{FUZZ_SECONDS})
  endif()
  set(dirs "${scratch}")
  if(EXISTS "${seeds}")
    list(APPEND dirs "${seeds}")
  endif()
  string(REGEX REPLACE "^fuzz_" "" short "${name}")
  add_test(NAME fuzz_${short}
           COMMAND ${name} ${dirs} -max_total_time=${seconds} -rss_limit_mb=2048 -timeout=20 -print_final_stats=1)
  set_tests_properties(fuzz_${short} PROPERTIES LABELS "fuzz" TIMEOUT 300)
  project_test_environment(fuzz_${short} "ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1")
endfunction()

# project_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark program; the test command runs every one briefly and prints its figures.
function(project_add_benchmark name)
  if(NOT PROJECT_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE
    PROJECT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PROJECT_BINARY_DIR="${CMAKE_BINARY_DIR}"
    PROJECT_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  set_property(GLOBAL APPEND PROPERTY PROJECT_BENCHMARKS ${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/benchmarks")
endfunction()

# project_add_globbed_library(<name> <STATIC|SHARED> LIBS <targets...>)
# A library of the .cpp/.h files of the current folder; nothing is made while the folder is empty.
function(project_add_globbed_library name kind)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  project_glob_sources(sources)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    return()
  endif()
  project_glob_sources(all)
  add_library(${name} ${kind} ${all})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()
