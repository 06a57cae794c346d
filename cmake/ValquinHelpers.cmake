# Shared build settings and the two helpers every folder uses.

add_library(valquin_warnings INTERFACE)
target_compile_options(valquin_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>)
# (designated initialisers that leave fields at their defaults are how settings
#  are written here; g++ 12 would warn on every one of them)
if(VALQUIN_SANITIZE)
  target_compile_options(valquin_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(valquin_warnings INTERFACE -fsanitize=address,undefined)
endif()
if(VALQUIN_TSAN)
  target_compile_options(valquin_warnings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(valquin_warnings INTERFACE -fsanitize=thread)
endif()
install(TARGETS valquin_warnings EXPORT ValquinTargets)

# valquin_folder_library(<target> <alias> [INSTALL] DEPS <targets...> [PRIVATE_DEPS <targets...>])
# One static library per folder, made of the folder's *.cpp files that are not
# tests. Public headers are included as "folder/name.hpp" from the project root.
function(valquin_folder_library target alias)
  cmake_parse_arguments(ARG "INSTALL" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.hpp")
  list(FILTER headers EXCLUDE REGEX "_internal\\.hpp$")
  add_library(${target} STATIC ${sources})
  add_library(Valquin::${alias} ALIAS ${target})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:include>)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE valquin_warnings ${ARG_PRIVATE_DEPS})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${alias})
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_INSTALL)
    set_property(GLOBAL APPEND PROPERTY VALQUIN_INSTALL_LIBS ${target})
    install(FILES ${headers} DESTINATION include/${rel})
  endif()
endfunction()

# valquin_folder_tests(DEPS <targets...>)
# Every *_test.cpp of the folder becomes one GoogleTest executable.
function(valquin_folder_tests)
  if(NOT VALQUIN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  set(made "")
  foreach(test_source IN LISTS tests)
    get_filename_component(name "${test_source}" NAME_WE)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" prefix "${rel}")
    set(exe "${prefix}_${name}")
    add_executable(${exe} "${test_source}")
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} valquin_warnings GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_compile_definitions(${exe} PRIVATE
      VALQUIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VALQUIN_BINARY_DIR="${PROJECT_BINARY_DIR}"
      VALQUIN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
    list(APPEND made ${exe})
  endforeach()
  # The folder may add dependencies, e.g. on executables its tests run.
  set(VALQUIN_FOLDER_TEST_TARGETS ${made} PARENT_SCOPE)
endfunction()
