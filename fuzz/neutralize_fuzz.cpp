// libFuzzer entry for the neutraliser checks (fuzz/neutralize_check.cpp).
#include "fuzz/shim_internal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return valquin::fuzz::RunFuzzInput(valquin::fuzz::CheckNeutralize, data, size);
}
