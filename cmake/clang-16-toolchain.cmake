# Toolchain of the fuzz and lint presets: clang 16 (libFuzzer, clang-tidy-16)
# over Debian 12's libstdc++ 12.
#
# libstdc++ 12 declares std::expected only when __cpp_concepts is at least
# 202002L, and clang 16 still reports 201907L although it implements what
# <expected> needs. Raising the macro here, for this toolchain alone, lets
# clang see std::expected; g++ builds never see the override. Drop it once
# clang reports 202002L itself or libstdc++ stops asking.
set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
set(CMAKE_CXX_FLAGS_INIT "-U__cpp_concepts -D__cpp_concepts=202002L")
