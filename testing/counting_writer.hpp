#pragma once
// A table counter that keeps every byte a render hands it, so that a test
// compares what the counters saw with what was written.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "table/types/writer.hpp"

namespace valquin::testing {

class CountingWriter final : public table::Counter {
 public:
  std::expected<std::size_t, table::Error> Write(std::string_view bytes) override {
    seen += bytes;
    return bytes.size();
  }
  int Total() const override { return static_cast<int>(seen.size()); }
  std::string seen;
};

}  // namespace valquin::testing
