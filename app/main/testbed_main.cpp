// build/valquin-testbed: the same program, pointed elsewhere for tests and
// benchmarks. It honours
//   VALQUIN_TESTBED_URL         the address to POST to
//   VALQUIN_TESTBED_ROOTS       a PEM file whose certificates replace the built-in roots
//   VALQUIN_TESTBED_TIMEOUT_MS  the limit for the whole exchange
// and falls back to the built-in value for each one that is unset. It is
// never installed.

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

  if (const char* path = std::getenv("VALQUIN_TESTBED_ROOTS")) {
    // Mapped, as the built-in bundle is part of the mapped program, rather
    // than copied into the heap: the fetch benchmark compares the two and a
    // page fault is dear. The client only views the text; the mapping lives
    // as long as the process.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      if (fd >= 0) ::close(fd);
      return refuse(std::string("cannot read VALQUIN_TESTBED_ROOTS file ") + path);
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* text = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (text == MAP_FAILED) {
      return refuse(std::string("cannot read VALQUIN_TESTBED_ROOTS file ") + path);
    }
    settings.roots = std::string_view(static_cast<const char*>(text), size);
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
