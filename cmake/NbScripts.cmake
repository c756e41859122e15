# Compiling Small scripts (.sma) to AMX images at build time with embryo_cc (Debian
# libembryo-bin), always against our own include folder platform/amx/include, whose
# default.inc declares the standard core and float natives. The compiler searches the
# folders given with -i before its bundled include folder, so ours wins.
#
#   nb_compile_scripts(TARGET <custom-target> OUTPUT_DIR <dir>
#                      SOURCES a.sma b.sma ... [INCLUDE_DIRS dir ...] [DEPENDS file ...])
#
# Creates <custom-target> (built by default) that writes <dir>/a.amx, <dir>/b.amx, ...
# Give it to add_dependencies() of whatever reads the images. INCLUDE_DIRS are searched
# before our own folder; DEPENDS are extra files whose change recompiles every script.
# Scripts recompile when their source or any .inc file of the include folders changes.
# embryo_cc exits with 1 on warnings: that fails the build (and removes the image), so
# keep scripts warning-free.
find_program(EMBRYO_CC embryo_cc)
set(NB_SCRIPT_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/amx/include)
get_filename_component(NB_SCRIPT_INCLUDE_DIR ${NB_SCRIPT_INCLUDE_DIR} ABSOLUTE)
set(NB_COMPILE_SCRIPT_DRIVER ${CMAKE_CURRENT_LIST_DIR}/NbCompileScript.cmake)

function(nb_compile_scripts)
  cmake_parse_arguments(S "" "TARGET;OUTPUT_DIR" "SOURCES;INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT EMBRYO_CC)
    message(FATAL_ERROR "embryo_cc not found: run scripts/install-deps.sh (libembryo-bin)")
  endif()
  if(NOT S_TARGET OR NOT S_OUTPUT_DIR OR NOT S_SOURCES)
    message(FATAL_ERROR "nb_compile_scripts needs TARGET, OUTPUT_DIR and SOURCES")
  endif()
  set(_dirs)
  set(_includes)
  foreach(dir IN LISTS S_INCLUDE_DIRS NB_SCRIPT_INCLUDE_DIR)
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _dirs ${dir})
    file(GLOB _inc CONFIGURE_DEPENDS ${dir}/*.inc)
    list(APPEND _includes ${_inc})
  endforeach()
  string(REPLACE ";" "|" _dir_arg "${_dirs}")
  set(_outputs)
  foreach(source IN LISTS S_SOURCES)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(_name ${source} NAME_WE)
    set(_output ${S_OUTPUT_DIR}/${_name}.amx)
    add_custom_command(
      OUTPUT ${_output}
      COMMAND ${CMAKE_COMMAND} -DCOMPILER=${EMBRYO_CC} -DSOURCE=${source}
              -DOUTPUT=${_output} "-DINCLUDE_DIRS=${_dir_arg}"
              -P ${NB_COMPILE_SCRIPT_DRIVER}
      DEPENDS ${source} ${_includes} ${S_DEPENDS} ${NB_COMPILE_SCRIPT_DRIVER}
      COMMENT "Compiling script ${_name}.sma"
      VERBATIM)
    list(APPEND _outputs ${_output})
  endforeach()
  add_custom_target(${S_TARGET} ALL DEPENDS ${_outputs})
endfunction()
