// libFuzzer entry for the markdown read-back checks (fuzz/formats_check.cpp).
#include "fuzz/shim_internal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return valquin::fuzz::RunFuzzInput(valquin::fuzz::CheckMarkdownRender, data, size);
}
