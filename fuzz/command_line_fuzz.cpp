// libFuzzer entry for the command line checks (fuzz/command_line_check.cpp).
#include "fuzz/shim_internal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return valquin::fuzz::RunFuzzInput(valquin::fuzz::CheckCommandLine, data, size);
}
