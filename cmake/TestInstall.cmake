# cmake -DBUILD_DIR=<valquin build> -DWORK_DIR=<scratch> -DSOURCE_DIR=<consumer>
#       -DREADME=<README.md> -DPYTHON=<python3> [-DVERSION=<version>]
#       [-DCXX_COMPILER=<c++>] [-DLINK_FLAGS=<flags>] -P TestInstall.cmake
# Installs Valquin into a scratch prefix, checks that every header lands under
# include/valquin/ (none of them in a shared include/table/ or include/width/),
# that the package exports no build setting of Valquin's own (warnings,
# sanitizers) and that its targets carry the standard their headers need.
# Then builds the consumer project against it with
# find_package(Valquin <version> CONFIG), the README's programs with it
# (scripts/readme-programs), and runs them. The consumer sets no standard or
# flag itself: only the sanitizers' link flags of an instrumented build.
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
set(consumer_args -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix -DCMAKE_BUILD_TYPE=Release
                  -DVALQUIN_WANTED_VERSION=${VERSION} -DVALQUIN_README_PROGRAMS=${programs})
if(CXX_COMPILER)
  list(APPEND consumer_args -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
if(LINK_FLAGS)
  list(APPEND consumer_args "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" ${consumer_args}
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the consumer failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}/build" RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the consumer failed: ${rc}")
endif()
execute_process(COMMAND "${WORK_DIR}/build/consumer" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
message("${out}")
if(rc)
  message(FATAL_ERROR "the consumer failed: ${rc}")
endif()
execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/../scripts/readme-programs" --run "${programs}" "${WORK_DIR}/build"
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the README's programs failed: ${rc}")
endif()
