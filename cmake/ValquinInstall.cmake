# Installed tree: libraries, headers and a CMake package so that another
# project can find_package(Valquin) and link Valquin::table / Valquin::width.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

get_property(valquin_libs GLOBAL PROPERTY VALQUIN_INSTALL_LIBS)
install(TARGETS ${valquin_libs} EXPORT ValquinTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION include)
install(EXPORT ValquinTargets NAMESPACE Valquin:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Valquin)
configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/ValquinConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/ValquinConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Valquin)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/ValquinConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/ValquinConfig.cmake" "${PROJECT_BINARY_DIR}/ValquinConfigVersion.cmake"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Valquin)
