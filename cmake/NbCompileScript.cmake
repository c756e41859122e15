# Runs embryo_cc on one script for nb_compile_scripts (cmake -P). The compiler writes its
# image even when it only warns (exit status 1); a failed compilation removes it, so the
# next build tries again instead of keeping an image that failed.
# Arguments: COMPILER, SOURCE, OUTPUT, INCLUDE_DIRS ("|"-separated).
string(REPLACE "|" ";" _dirs "${INCLUDE_DIRS}")
set(_args)
foreach(dir IN LISTS _dirs)
  list(APPEND _args -i ${dir})
endforeach()
get_filename_component(_out_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${_out_dir})
# Run from the output folder: the compiler also looks for default.inc in the current one.
execute_process(
  COMMAND ${COMPILER} ${SOURCE} ${_args} -o ${OUTPUT}
  WORKING_DIRECTORY ${_out_dir}
  RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "embryo_cc failed (status ${_status}) on ${SOURCE}: warnings count as errors")
endif()
