# valquin-width.pc and valquin-table.pc (included by ValquinInstall.cmake).
# They find the tree from where they lie (${pcfiledir}), not from the prefix
# it was installed to: the same files serve /usr, a make install prefix and a
# package unpacked anywhere (dpkg-deb -x), with plain pkg-config and with
# --define-prefix alike. (--define-prefix alone cannot find the prefix of a
# multiarch libdir, lib/x86_64-linux-gnu/pkgconfig: it takes the folder above
# lib/, so the files never name their prefix "prefix".)
#
# The libraries are static only, so everything a program must link comes
# from plain `pkg-config --libs`: the archives in link order, then what they
# need (ICU's common library, threads).
set(pc_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${pc_dir}" OR IS_ABSOLUTE "${VALQUIN_INSTALL_INCLUDEDIR}")
  # A libdir or includedir outside the prefix is where it is.
  set(VALQUIN_PC_ROOT "${CMAKE_INSTALL_PREFIX}")
  cmake_path(ABSOLUTE_PATH pc_dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
  cmake_path(ABSOLUTE_PATH VALQUIN_INSTALL_INCLUDEDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
             OUTPUT_VARIABLE include_dir)
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_LIBDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
             OUTPUT_VARIABLE lib_dir)
  set(VALQUIN_PC_INCLUDEDIR "${include_dir}")
  set(VALQUIN_PC_LIBDIR "${lib_dir}")
else()
  # ${pcfiledir}/.. once per folder of lib/<multiarch>/pkgconfig.
  string(REGEX REPLACE "[^/]+" ".." up "${pc_dir}")
  set(VALQUIN_PC_ROOT "\${pcfiledir}/${up}")
  set(VALQUIN_PC_INCLUDEDIR "\${valquin_root}/${VALQUIN_INSTALL_INCLUDEDIR}")
  set(VALQUIN_PC_LIBDIR "\${valquin_root}/${CMAKE_INSTALL_LIBDIR}")
endif()
set(VALQUIN_PC_VERSION "${PROJECT_VERSION}")
foreach(pc IN ITEMS valquin-width valquin-table)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in" "${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc" DESTINATION "${pc_dir}" COMPONENT libraries)
endforeach()
