// build/valquin-testbed: the same program, pointed elsewhere for tests and
// benchmarks. It honours
//   VALQUIN_TESTBED_URL         the address to POST to
//   VALQUIN_TESTBED_ROOTS       a PEM file whose certificates replace the built-in roots
//   VALQUIN_TESTBED_TIMEOUT_MS  the limit for the whole exchange
// and falls back to the built-in value for each one that is unset. It is
// never installed.

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "app/run.hpp"
#include "rates/trust_bundle.hpp"

namespace {

int refuse(const std::string& message) {
  std::cerr << "valquin-testbed: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  valquin::rates::ClientSettings settings{.roots = valquin::rates::trustBundle};
  if (const char* url = std::getenv("VALQUIN_TESTBED_URL")) settings.url = url;

  static std::string roots;  // the client only views it
  if (const char* path = std::getenv("VALQUIN_TESTBED_ROOTS")) {
    // Read at its size in one piece: grown through a string stream, the
    // copies of a 200 KB bundle cost the fetch benchmark more page faults
    // than the trust pool itself. A directory opens too and tells an absurd
    // size; any bundle is far smaller than the bound.
    constexpr std::streamoff kMaxRootsBytes = std::streamoff{64} << 20;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    const bool sized = size >= 0 && size <= kMaxRootsBytes;
    if (sized) roots.resize(static_cast<std::size_t>(size));
    if (!sized || !file.seekg(0) || !file.read(roots.data(), size)) {
      return refuse(std::string("cannot read VALQUIN_TESTBED_ROOTS file ") + path);
    }
    settings.roots = roots;
  }

  if (const char* value = std::getenv("VALQUIN_TESTBED_TIMEOUT_MS")) {
    const std::string_view text(value);
    long long ms = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (error != std::errc() || end != text.data() + text.size() || ms <= 0) {
      return refuse("VALQUIN_TESTBED_TIMEOUT_MS must be a positive number of milliseconds, not \"" +
                    std::string(text) + "\"");
    }
    settings.timeout = std::chrono::milliseconds(ms);
  }
  return valquin::app::Main(argc, argv, std::move(settings));
}
