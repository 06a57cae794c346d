// libFuzzer entry for the wrap checks (fuzz/wrap_check.cpp).
#include "fuzz/shim_internal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return valquin::fuzz::RunFuzzInput(valquin::fuzz::CheckWrap, data, size);
}
