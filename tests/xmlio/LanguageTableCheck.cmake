# The language table cannot lose a name unnoticed: the header compiles as it is, and a copy of it
# with one name dropped does not, stopped by the table's own assertion (not by some other error).
# Run with -DCXX=<compiler> -DSOURCE_DIR=<project> -DWORK_DIR=<scratch> -DINCLUDES=<dir;dir>.
set(header "${SOURCE_DIR}/xmlio/ElementValues.h")
file(READ "${header}" text)
string(REGEX REPLACE ",[ \n]*\"Arabic\"" "" dropped "${text}")
if(dropped STREQUAL text)
  message(FATAL_ERROR "the language table in ${header} has no \"Arabic\" to drop")
endif()

set(flags -std=c++17 -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags "-I${dir}")
endforeach()

function(try_header dir out result)
  file(WRITE "${dir}/probe.cpp" "#include \"xmlio/ElementValues.h\"\n")
  execute_process(COMMAND "${CXX}" ${flags} "-I${dir}" "-I${SOURCE_DIR}" "${dir}/probe.cpp"
                  RESULT_VARIABLE code OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  set(${out} "${stdout}${stderr}" PARENT_SCOPE)
  set(${result} "${code}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/whole" "${WORK_DIR}/dropped/xmlio")
try_header("${WORK_DIR}/whole" output code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the header does not compile as it is:\n${output}")
endif()
# The copy comes first on the include path, ahead of the project's own header.
file(WRITE "${WORK_DIR}/dropped/xmlio/ElementValues.h" "${dropped}")
try_header("${WORK_DIR}/dropped" output code)
if(code EQUAL 0)
  message(FATAL_ERROR "a language table without \"Arabic\" compiles")
endif()
if(NOT output MATCHES "one name for each of the 13 languages")
  message(FATAL_ERROR "a language table without \"Arabic\" fails to compile, but not at its assertion:\n${output}")
endif()
message(STATUS "a language table without \"Arabic\" stops the build at its assertion")
