# How ICU and the C++ runtime reach a program.
#
# The libraries link ICU through valquin_icu, which gives a program the
# system's shared ICU unless the program asks for a static runtime with
# valquin_static_runtime(). The tool's executables do: loading and relocating
# the shared libicuuc and libstdc++ was most of what the tool cost before it
# did anything (an empty sheet took half again as long as a C++ hello world,
# and the fetch a fifth longer than curl). Linked statically they bring only
# the code they use and, of ICU's data, only the part the break iterators
# read (table/wrap packs it), and the dynamic loader has little left to do.
# Tests, examples and the installed package keep the shared libraries; the
# word wrap's tests link as the tool does, so that they check that the
# carried data serves every break the wrap asks for. Off by default inside
# another project, which decides how it links.
set(valquin_static_runtime_default ${VALQUIN_TOP_LEVEL})
if(VALQUIN_SANITIZE OR VALQUIN_TSAN OR VALQUIN_BUILD_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The sanitizers' runtimes expect the shared libstdc++.
  set(valquin_static_runtime_default OFF)
endif()
option(VALQUIN_STATIC_RUNTIME
       "Link the tool's executables with static ICU, libstdc++ and libgcc" ${valquin_static_runtime_default})

add_library(valquin_icu INTERFACE)
# What a library of this build names as its ICU: valquin_icu here, the shared
# ICU in the installed package.
set(VALQUIN_ICU "$<BUILD_INTERFACE:valquin_icu>" "$<INSTALL_INTERFACE:ICU::uc>")
set(valquin_wants_static "$<BOOL:$<TARGET_PROPERTY:VALQUIN_STATIC_RUNTIME>>")
target_link_libraries(valquin_icu INTERFACE
  "$<$<NOT:${valquin_wants_static}>:ICU::uc>")

if(VALQUIN_STATIC_RUNTIME)
  # Only the common library: the break iterators, case mapping and character
  # properties the libraries use all live in libicuuc.
  find_library(VALQUIN_ICU_UC_ARCHIVE NAMES libicuuc.a REQUIRED)
  find_program(VALQUIN_ICUPKG icupkg PATHS /usr/sbin REQUIRED)
  find_program(VALQUIN_GENCCODE genccode PATHS /usr/sbin REQUIRED)
  enable_language(ASM)
  add_library(valquin_icu_static INTERFACE)
  target_link_libraries(valquin_icu_static INTERFACE
    "${VALQUIN_ICU_UC_ARCHIVE}" valquin_icu_break_data ${CMAKE_DL_LIBS} Threads::Threads m)
  target_link_options(valquin_icu_static INTERFACE -static-libstdc++ -static-libgcc)
  target_link_libraries(valquin_icu INTERFACE "$<${valquin_wants_static}:valquin_icu_static>")
endif()

# valquin_static_runtime(<targets...>): these executables carry ICU and the
# C++ runtime in themselves when VALQUIN_STATIC_RUNTIME is on.
function(valquin_static_runtime)
  if(VALQUIN_STATIC_RUNTIME)
    set_target_properties(${ARGN} PROPERTIES VALQUIN_STATIC_RUNTIME ON)
  endif()
endfunction()
