# make docs: the API reference of the installed headers, by Doxygen, into
# <build>/docs/html. The headers are taken from a staged install of the
# "headers" component, so the reference covers exactly what the -dev package
# ships (a header renamed to *_internal.hpp drops out by itself). Any Doxygen
# warning, an undocumented public name among them, fails the target.
find_package(Doxygen QUIET)
find_package(Python3 COMPONENTS Interpreter QUIET)

set(VALQUIN_DOCS_OUTPUT "${PROJECT_BINARY_DIR}/docs/api")
set(valquin_docs_stage "${PROJECT_BINARY_DIR}/docs/stage")
set(VALQUIN_DOCS_HEADERS "${valquin_docs_stage}/${VALQUIN_INSTALL_INCLUDEDIR}")

# Every example gets a page of its own, listed on the Examples page. The
# example's opening comment describes it, at the top of its source, so the
# page adds no text of its own: each description stands there once.
file(GLOB valquin_examples CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/examples/*.cpp")
set(entries "")
foreach(example IN LISTS valquin_examples)
  get_filename_component(name "${example}" NAME)
  string(APPEND entries "/** \\example ${name} */\n")
endforeach()
set(VALQUIN_DOCS_EXAMPLES "${PROJECT_BINARY_DIR}/docs/examples.dox")
file(CONFIGURE OUTPUT "${VALQUIN_DOCS_EXAMPLES}" CONTENT "${entries}" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/docs/Doxyfile.in" "${PROJECT_BINARY_DIR}/docs/Doxyfile" @ONLY)

if(DOXYGEN_FOUND AND Python3_Interpreter_FOUND)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${valquin_docs_stage}" "${VALQUIN_DOCS_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} --install "${PROJECT_BINARY_DIR}" --component headers
            --prefix "${valquin_docs_stage}"
    COMMAND Doxygen::doxygen "${PROJECT_BINARY_DIR}/docs/Doxyfile"
    COMMAND ${CMAKE_COMMAND} -E echo "API reference: ${VALQUIN_DOCS_OUTPUT}/html/index.html"
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}/docs"
    COMMENT "Doxygen over the installed headers"
    VERBATIM)
else()
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "make docs needs doxygen and python3 (scripts/install-deps --for docs)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
