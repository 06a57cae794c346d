#pragma once
// The body of every LLVMFuzzerTestOneInput: a failed property is a crash,
// so that libFuzzer keeps the input and stops.

#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.hpp"

namespace valquin::fuzz {

inline int RunFuzzInput(std::string (*check)(Input), const std::uint8_t* data, std::size_t size) {
  const std::string failure = check(Input(data, size));
  if (!failure.empty()) {
    std::fprintf(stderr, "property failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace valquin::fuzz
