# Shared build settings and the helpers the folders use.

# Libraries, their CMake package and pkg-config files go to the multiarch
# directory on Debian, whatever the prefix: /usr/lib/x86_64-linux-gnu in the
# packages (where the cross-compiling pkg-config looks too), and
# <prefix>/lib/x86_64-linux-gnu for make install, which Debian's linker,
# pkg-config and CMake also search under /usr/local. Inside another project
# that project decides.
if(VALQUIN_TOP_LEVEL AND CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version)
  set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE PATH
      "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)
# Installed headers live in a folder of their own, so that "table/table.hpp"
# never meets another package's table/ or width/ in a shared include
# directory; consumers put this folder on their include path.
set(VALQUIN_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/valquin")

# Warnings for Valquin's own code. Linked only inside this build: the
# installed package does not carry it, so a find_package(Valquin) consumer
# inherits neither these warnings nor anything else of this build's setup.
add_library(valquin_warnings INTERFACE)
target_compile_options(valquin_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wno-missing-field-initializers>)
# (designated initialisers that leave fields at their defaults are how settings
#  are written here; g++ 12 would warn on every one of them. Sign conversions
#  are left out: widths are int in the public interface and sizes size_t in the
#  standard library, and every crossing is checked where it is made; narrowing
#  to a smaller type, and int from floating point, stay warnings.)
if(VALQUIN_WERROR)
  target_compile_options(valquin_warnings INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
  # Under the sanitizers g++ 12 reports maybe-uninitialized values inside
  # libstdc++ (std::regex's std::function) that do not exist: a warning there.
  if(VALQUIN_SANITIZE OR VALQUIN_TSAN)
    target_compile_options(valquin_warnings INTERFACE
      $<$<CXX_COMPILER_ID:GNU>:-Wno-error=maybe-uninitialized>)
  endif()
endif()

# Sanitizers and fuzzing instrument every target of this build through
# directory-wide options, never through a target's usage requirements, so
# nothing of them is exported. VALQUIN_SANITIZER_LINK_FLAGS is what a program
# linking the instrumented libraries from outside (the install test) needs.
set(VALQUIN_SANITIZER_LINK_FLAGS "")
if(VALQUIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  set(VALQUIN_SANITIZER_LINK_FLAGS -fsanitize=address,undefined)
endif()
if(VALQUIN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  set(VALQUIN_SANITIZER_LINK_FLAGS -fsanitize=thread)
endif()
if(VALQUIN_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VALQUIN_BUILD_FUZZ needs clang (libFuzzer): use the fuzz preset, "
                        "cmake --preset fuzz")
  endif()
  # Coverage for libFuzzer on all the code under test, and the sanitizers that
  # turn a silent memory fault into a crash.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  set(VALQUIN_SANITIZER_LINK_FLAGS -fsanitize=address,undefined)
endif()
add_link_options(${VALQUIN_SANITIZER_LINK_FLAGS})

# valquin_folder_library(<target> <alias> [INSTALL] DEPS <targets...> [PRIVATE_DEPS <targets...>])
# One static library per folder, made of the folder's *.cpp files that are not
# tests. Public headers are included as "folder/name.hpp" from the project root;
# with INSTALL, every header but *_internal.hpp is installed (component
# "headers") and the library with the CMake package (ValquinInstall.cmake).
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
    $<INSTALL_INTERFACE:${VALQUIN_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS}
    PRIVATE $<BUILD_INTERFACE:valquin_warnings> ${ARG_PRIVATE_DEPS})
  # The public headers are C++23 (std::expected, std::format): a program that
  # includes them needs that standard, and gets it from the target itself,
  # in this build, through find_package(Valquin) and as a subdirectory alike.
  target_compile_features(${target} PUBLIC cxx_std_23)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${alias})
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_INSTALL)
    set_property(GLOBAL APPEND PROPERTY VALQUIN_INSTALL_LIBS ${target})
    install(FILES ${headers} DESTINATION ${VALQUIN_INSTALL_INCLUDEDIR}/${rel} COMPONENT headers)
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
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" prefix "${rel}")
  set(made "")
  foreach(test_source IN LISTS tests)
    get_filename_component(name "${test_source}" NAME_WE)
    set(exe "${prefix}_${name}")
    add_executable(${exe} "${test_source}")
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} valquin_warnings GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_compile_definitions(${exe} PRIVATE
      VALQUIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VALQUIN_BINARY_DIR="${PROJECT_BINARY_DIR}"
      VALQUIN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
    # Labelled by folder, so that a test preset can pick folders. A suite
    # named *Child is the half of a test that the test runs itself in a child
    # process (in tmux, with an environment of its own): not a test of its
    # own, so never registered, and a skip that ctest reports is a real one.
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 TEST_FILTER "-*Child.*"
                         PROPERTIES TIMEOUT 120 LABELS "${rel}")
    list(APPEND made ${exe})
  endforeach()
  # valquin_<folder>_tests builds the folder's tests alone.
  add_custom_target(valquin_${prefix}_tests)
  if(made)
    add_dependencies(valquin_${prefix}_tests ${made})
  endif()
  # The folder may add dependencies, e.g. on executables its tests run.
  set(VALQUIN_FOLDER_TEST_TARGETS ${made} PARENT_SCOPE)
endfunction()

# valquin_gzip(<target> <input> <output>)
# <output> is <input> compressed as Debian wants documentation compressed:
# gzip -9 without a name or time stamp, so the same input gives the same bytes.
function(valquin_gzip target input output)
  get_filename_component(dir "${output}" DIRECTORY)
  get_filename_component(name "${output}" NAME_WLE)
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${CMAKE_COMMAND} -E copy "${input}" "${dir}/${name}"
    COMMAND gzip -9nf "${dir}/${name}"
    DEPENDS "${input}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
endfunction()

# A program that a test runs as a child: built before the test, its path
# handed to the test as the macro DEFINE. With SOURCE, the program is made
# here from that file, linked with DEPS.
#
#   valquin_test_program(TEST width_east_asian_test DEFINE VALQUIN_START_UP_PROBE
#     PROGRAM width_start_up_probe SOURCE probe/start_up_probe.cpp DEPS valquin_width)
function(valquin_test_program)
  cmake_parse_arguments(ARG "" "TEST;DEFINE;PROGRAM;SOURCE" "DEPS" ${ARGN})
  if(ARG_SOURCE)
    add_executable(${ARG_PROGRAM} "${ARG_SOURCE}")
    target_link_libraries(${ARG_PROGRAM} PRIVATE ${ARG_DEPS} valquin_warnings)
  endif()
  add_dependencies(${ARG_TEST} ${ARG_PROGRAM})
  target_compile_definitions(${ARG_TEST} PRIVATE ${ARG_DEFINE}="$<TARGET_FILE:${ARG_PROGRAM}>")
endfunction()
