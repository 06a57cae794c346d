# The tool's built-in trusted roots (VALQUIN_TRUST_BUNDLE), in this order:
#   1. the file the cache variable names, when set;
#   2. the pinned Mozilla store beside the sources, ../shared/data/;
#   3. Debian's copy of the Mozilla store, /usr/share/ca-certificates/mozilla/*.crt
#      (package ca-certificates), assembled into one file in the build tree.
# Never /etc/ssl/certs: its bundle holds whatever local authorities an
# administrator added, and the program would carry them everywhere.
# rates/CMakeLists.txt checks at build time that every certificate in the
# chosen file is a self-signed CA certificate, since each becomes an anchor.

set(_valquin_pinned_bundle "${PROJECT_SOURCE_DIR}/../shared/data/mozilla-roots-2025-11-04.pem")
set(_valquin_debian_roots "/usr/share/ca-certificates/mozilla")
set(_valquin_bundle_default "")
if(EXISTS "${_valquin_pinned_bundle}")
  set(_valquin_bundle_default "${_valquin_pinned_bundle}")
else()
  file(GLOB _valquin_debian_crts "${_valquin_debian_roots}/*.crt")
  if(_valquin_debian_crts)
    list(SORT _valquin_debian_crts)
    set(_valquin_assembled "${PROJECT_BINARY_DIR}/mozilla-roots-debian.pem")
    set(_valquin_text "## Mozilla roots as Debian's ca-certificates ships them, from ${_valquin_debian_roots}\n")
    foreach(_crt IN LISTS _valquin_debian_crts)
      file(READ "${_crt}" _pem)
      get_filename_component(_title "${_crt}" NAME_WE)
      string(APPEND _valquin_text "\n${_title}\n===\n${_pem}")
    endforeach()
    file(WRITE "${_valquin_assembled}.tmp" "${_valquin_text}")
    file(COPY_FILE "${_valquin_assembled}.tmp" "${_valquin_assembled}" ONLY_IF_DIFFERENT)
    file(REMOVE "${_valquin_assembled}.tmp")
    # An update of the package assembles the bundle again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_valquin_debian_crts})
    set(_valquin_bundle_default "${_valquin_assembled}")
    message(STATUS "Trust bundle: ${_valquin_pinned_bundle} not found; assembled "
                   "Debian's Mozilla roots from ${_valquin_debian_roots}")
  endif()
endif()

set(VALQUIN_TRUST_BUNDLE "${_valquin_bundle_default}" CACHE FILEPATH
    "PEM file of root certificates embedded as the tool's built-in trusted roots")
if(NOT VALQUIN_TRUST_BUNDLE OR NOT EXISTS "${VALQUIN_TRUST_BUNDLE}")
  message(FATAL_ERROR
    "No trust bundle for the valquin tool. Looked for ${_valquin_pinned_bundle}, then for "
    "Debian's Mozilla roots in ${_valquin_debian_roots}/*.crt (package ca-certificates, which "
    "scripts/install-deps installs). Set VALQUIN_TRUST_BUNDLE to a PEM file of root "
    "certificates, or configure with -DVALQUIN_BUILD_TOOL=OFF to build the libraries alone.")
endif()
