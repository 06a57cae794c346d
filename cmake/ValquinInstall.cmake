# Installed tree: libraries, headers, a CMake package and pkg-config files,
# so that another project can find_package(Valquin) and link Valquin::table /
# Valquin::width, or build with $(pkg-config --cflags --libs valquin-table).
#
# Components: "headers" (valquin_folder_library), "libraries" (the static
# libraries, the CMake package and the pkg-config files) and "tool" (the
# valquin and vtab executables and their manual pages). The libvalquin-dev package is
# headers + libraries, the valquin package the tool (ValquinPackaging.cmake).
include(CMakePackageConfigHelpers)

get_property(valquin_libs GLOBAL PROPERTY VALQUIN_INSTALL_LIBS)
install(TARGETS ${valquin_libs} EXPORT ValquinTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries)
install(EXPORT ValquinTargets NAMESPACE Valquin:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Valquin
  COMPONENT libraries)
configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/ValquinConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/ValquinConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Valquin)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/ValquinConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/ValquinConfig.cmake" "${PROJECT_BINARY_DIR}/ValquinConfigVersion.cmake"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Valquin COMPONENT libraries)

# A stripping install (cmake --install --strip, and every package) keeps the
# archives' symbols but drops their debug information, as Debian's own
# packages do: RelWithDebInfo objects are mostly DWARF.
set(valquin_archives "")
foreach(lib IN LISTS valquin_libs)
  list(APPEND valquin_archives "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${lib}>")
endforeach()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(archive IN ITEMS ${valquin_archives})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment
                              --remove-section=.note --enable-deterministic-archives
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${archive}\"
                      RESULT_VARIABLE rc)
      if(rc)
        message(FATAL_ERROR \"stripping \${archive} failed\")
      endif()
    endforeach()
  endif()" COMPONENT libraries)

include(ValquinPkgConfig)
