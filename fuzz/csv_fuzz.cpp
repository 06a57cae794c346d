// libFuzzer entry for vtab's CSV reader (fuzz/csv_check.cpp).
#include "fuzz/shim_internal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return valquin::fuzz::RunFuzzInput(valquin::fuzz::CheckCsv, data, size);
}
