# Included by the install script (ValquinInstall.cmake), which sets the
# VALQUIN_PC_* variables: writes valquin-width.pc and valquin-table.pc for the
# prefix being installed to (CMAKE_INSTALL_PREFIX: /usr in a package) and
# installs them. The libraries are static only, so everything a program
# must link comes from plain `pkg-config --libs`: the archives in link
# order, then what they need (ICU's common library, threads).
set(written "")
foreach(pc IN ITEMS valquin-width valquin-table)
  configure_file("${VALQUIN_PC_SOURCE_DIR}/${pc}.pc.in" "${VALQUIN_PC_BINARY_DIR}/${pc}.pc" @ONLY)
  list(APPEND written "${VALQUIN_PC_BINARY_DIR}/${pc}.pc")
endforeach()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VALQUIN_PC_LIBDIR}/pkgconfig" TYPE FILE
     FILES ${written})
