# cmake -DBUILD_DIR=<valquin build> -DWORK_DIR=<scratch> -DREADME=<README.md>
#       -DPYTHON=<python3> [-DCXX_COMPILER=<c++>] [-DLINK_FLAGS=<flags>] -P TestInstall.cmake
# Installs Valquin into a scratch prefix, checks that every header lands under
# include/valquin/ (none of them in a shared include/table/ or include/width/),
# that the package exports no build setting of Valquin's own (warnings,
# sanitizers) and that its targets carry the standard their headers need.
# Then builds the README's programs against it with the README's CMake recipe
# (scripts/readme-programs: a project of that recipe alone, which sets no
# standard or flag of its own) and runs them.
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
file(GLOB_RECURSE headers LIST_DIRECTORIES false RELATIVE "${WORK_DIR}/prefix"
     "${WORK_DIR}/prefix/*.h" "${WORK_DIR}/prefix/*.hh" "${WORK_DIR}/prefix/*.hpp" "${WORK_DIR}/prefix/*.hxx")
if(NOT headers)
  message(FATAL_ERROR "no header installed under ${WORK_DIR}/prefix")
endif()
foreach(header IN LISTS headers)
  if(NOT header MATCHES "^include/valquin/" OR header MATCHES "_internal\\.hpp$")
    message(FATAL_ERROR "${header} is installed; only public headers belong there, under include/valquin/")
  endif()
endforeach()
file(GLOB_RECURSE exported "${WORK_DIR}/prefix/ValquinTargets*.cmake")
foreach(file IN LISTS exported)
  file(READ "${file}" text)
  if(text MATCHES "-fsanitize|-W[a-z]|valquin_warnings")
    message(FATAL_ERROR "${file} passes a build setting of Valquin's own on to consumers")
  endif()
endforeach()
if(NOT exported)
  message(FATAL_ERROR "no ValquinTargets*.cmake under ${WORK_DIR}/prefix")
endif()
file(GLOB_RECURSE targets_file "${WORK_DIR}/prefix/ValquinTargets.cmake")
file(READ "${targets_file}" targets)
string(REGEX MATCHALL "add_library\\(Valquin::[a-z_]+" libraries "${targets}")
string(REGEX MATCHALL "INTERFACE_COMPILE_FEATURES \"cxx_std_23\"" standards "${targets}")
list(LENGTH libraries library_count)
list(LENGTH standards standard_count)
if(library_count EQUAL 0 OR NOT library_count EQUAL standard_count)
  message(FATAL_ERROR "of ${library_count} exported targets, ${standard_count} ask for cxx_std_23")
endif()
set(programs "${WORK_DIR}/readme")
execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/../scripts/readme-programs" "${README}" "${programs}"
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the README's code could not be read as programs: ${rc}")
endif()
# The README's CMake recipe, with the project's compiler and, in an
# instrumented build, the sanitizers' link flags: nothing else.
set(options -DCMAKE_BUILD_TYPE=Release)
if(CXX_COMPILER)
  list(APPEND options -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
if(LINK_FLAGS)
  list(APPEND options "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
endif()
foreach(step IN ITEMS "--cmake;${programs};${WORK_DIR}/prefix;${options}" "--run;${programs};${programs}/cmake/bin")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "CMAKE=${CMAKE_COMMAND}"
                          "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/../scripts/readme-programs" ${step}
                  RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "the README's programs failed (readme-programs ${step}): ${rc}")
  endif()
endforeach()
