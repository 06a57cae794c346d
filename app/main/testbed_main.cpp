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
#include <sstream>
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
    std::ifstream file(path, std::ios::binary);
    if (!file) return refuse(std::string("cannot read VALQUIN_TESTBED_ROOTS file ") + path);
    std::ostringstream text;
    text << file.rdbuf();
    roots = std::move(text).str();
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
