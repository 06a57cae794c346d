# Debian packages (make package, or cpack in the build tree once valquin_dist
# is built):
#   valquin         the two programs (valquin, vtab) and their manual pages
#                                                       (component "tool")
#   libvalquin-dev  headers, static libraries, CMake package and pkg-config
#                   files                               (components "headers", "libraries")
# Both carry the project's version as it is (a native package: Valquin
# packages itself), Debian's copyright file and a compressed changelog, and
# every binary stripped.

# cpack installs from this tree without building the whole of it first
# (every test and benchmark): make package builds valquin_dist, and so must
# whoever runs cpack or the install target by hand.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(VALQUIN_MAINTAINER "Valquin maintainers <hello@valquin.dev>")

# Debian wants both files in /usr/share/doc/<package>/ of each package.
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in" "${PROJECT_BINARY_DIR}/debian/changelog"
               @ONLY)
valquin_gzip(valquin_changelog "${PROJECT_BINARY_DIR}/debian/changelog"
             "${PROJECT_BINARY_DIR}/debian/gz/changelog.gz")
add_dependencies(valquin_dist valquin_changelog)
foreach(package_component IN ITEMS "valquin;tool" "libvalquin-dev;libraries")
  list(GET package_component 0 package)
  list(GET package_component 1 component)
  if(component STREQUAL "tool" AND NOT VALQUIN_BUILD_TOOL)
    continue()
  endif()
  install(FILES "${CMAKE_CURRENT_LIST_DIR}/debian/copyright" "${PROJECT_BINARY_DIR}/debian/gz/changelog.gz"
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME valquin)
set(CPACK_PACKAGE_VENDOR "Valquin")
set(CPACK_PACKAGE_CONTACT "${VALQUIN_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://valquin.dev")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)

set(CPACK_COMPONENT_HEADERS_GROUP dev)
set(CPACK_COMPONENT_LIBRARIES_GROUP dev)
set(CPACK_COMPONENTS_ALL headers libraries)
if(VALQUIN_BUILD_TOOL)
  list(APPEND CPACK_COMPONENTS_ALL tool)
endif()

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME valquin)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
# The libraries the executable loads (libcurl, OpenSSL, zlib, the C
# library), as dpkg-shlibdeps reads them from it; ICU and the C++ runtime
# are linked in.
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TOOL_DESCRIPTION
"ICBC exchange-rate sheet (valquin) and CSV/JSON table viewer (vtab)
valquin fetches the latest foreign-exchange quotations of the Industrial and
Commercial Bank of China from the bank's public rate service and prints them
as a plain-text rate sheet with Chinese headers, aligned in terminal cells.
It trusts only the root certificates built into it.
.
vtab draws CSV, TSV and JSON records (an array, or JSON Lines) from files or
a pipe as a table that fits the terminal: Chinese and emoji aligned in
terminal cells, long cells wrapped, numbers right-aligned, rows streamed as
they arrive; it also writes Markdown, HTML, CSV and TSV.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvalquin-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The static libraries call ICU's common library (libicuuc), which programs
# linking them get from libicu-dev; the headers need only the C++ standard
# library of a C++23 compiler.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libicu-dev")
set(CPACK_DEBIAN_DEV_DESCRIPTION
"Valquin text-table and display-width libraries (development files)
Two static C++23 libraries: a text-table engine that draws aligned tables
with many border styles, word wrapping and merged cells, and a display-width
library that measures UTF-8 text in terminal cells (East Asian wide
characters, combining marks, escape sequences).

This package holds the headers (under /usr/include/valquin), the static
libraries, a CMake package (find_package(Valquin)) and the pkg-config files
valquin-table and valquin-width.")

# vtab (app/vtab/) is part of the tool's package.
if(TARGET vtab)
  add_dependencies(valquin_dist vtab vtab_manual_page)
endif()

include(CPack)
