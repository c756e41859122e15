# Test, benchmark and fuzz target helpers.

if(NB_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# nb_add_test(NAME name SOURCES ... LIBS ... [DISPLAY] [TIMEOUT seconds])
# One GoogleTest executable. DISPLAY tests open windows or a GL context: they get the
# "display" label, a main that starts the toolkit's GUI, and must run under an X server
# (scripts/test.sh runs the whole suite under Xvfb). Each test may take 120 seconds, or
# TIMEOUT: a test that plays a whole game session waits on many steps in turn.
function(nb_add_test)
  if(NOT NB_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "DISPLAY" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  nb_target_defaults(${T_NAME})
  if(T_DISPLAY)
    target_link_libraries(${T_NAME} PRIVATE nb_test_support_gui)
    set(_labels display)
  else()
    target_link_libraries(${T_NAME} PRIVATE nb_test_support)
    set(_labels headless)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(TARGET nb_test_pch)
    target_precompile_headers(${T_NAME} REUSE_FROM nb_test_pch)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    NB_SOURCE_DIR="${PROJECT_SOURCE_DIR}" NB_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Listed when ctest runs, so a display test is listed under the same X server it runs on.
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${_labels}" TIMEOUT ${T_TIMEOUT})
endfunction()

# nb_add_benchmark(NAME name SOURCES ... LIBS ...)
function(nb_add_benchmark)
  if(NOT NB_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  nb_target_defaults(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${B_NAME} PRIVATE
    NB_SOURCE_DIR="${PROJECT_SOURCE_DIR}" NB_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set_property(GLOBAL APPEND PROPERTY NB_BENCHMARKS ${B_NAME})
endfunction()

# nb_add_fuzzer(NAME name SOURCES ... LIBS ... [CORPUS dir])
# A libFuzzer target, built only with NB_FUZZ=ON (clang). scripts/fuzz.sh runs every
# target listed in fuzzers.txt for a bounded time, starting from its seed corpus.
function(nb_add_fuzzer)
  if(NOT NB_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  nb_target_defaults(${F_NAME})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${F_NAME})
  set_property(GLOBAL APPEND PROPERTY NB_FUZZERS "${F_NAME}|${F_CORPUS}")
endfunction()

# Writes fuzzers.txt (one "target corpus-dir" line each) once every folder has been read.
function(nb_write_fuzzer_list)
  get_property(_fuzzers GLOBAL PROPERTY NB_FUZZERS)
  set(_text "")
  foreach(entry IN LISTS _fuzzers)
    string(REPLACE "|" " " entry "${entry}")
    string(APPEND _text "${entry}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/fuzzers.txt "${_text}")
endfunction()
