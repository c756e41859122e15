# Warnings and sanitizers for every target of the project.

# Our own code compiles warning-free; nb_target_defaults applies the flags per target so
# that third-party code (gtest, benchmark) keeps its own.
set(NB_WARNING_FLAGS -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # wx 3.2's headers trip this one with g++ 12; it says nothing about our code.
  list(APPEND NB_WARNING_FLAGS -Wno-deprecated-copy)
endif()

# CI turns warnings into errors, so a warning never lands.
option(NB_WERROR "Treat warnings in our own code as errors" OFF)
if(NB_WERROR)
  list(APPEND NB_WARNING_FLAGS -Werror)
endif()

if(NB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(NB_SANITIZED=1)
endif()

if(NB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NB_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  # Libraries are instrumented for coverage; only the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(nb_target_defaults target)
  target_compile_options(${target} PRIVATE ${NB_WARNING_FLAGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
