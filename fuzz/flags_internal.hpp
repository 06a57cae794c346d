#pragma once
// The width flags an input asks for, in force while the object lives.

#include <cstdint>
#include <optional>

#include "width/width.hpp"
#include "width/width_internal.hpp"

namespace valquin::fuzz {

class InputFlags {
 public:
  // bits: bit 0 the East Asian flag, bit 1 the narrow box-drawing flag.
  explicit InputFlags(std::uint8_t bits)
      : flags_{.eastAsian = (bits & 1) != 0, .narrowBoxDrawing = (bits & 2) != 0} {
    // Switching flags empties the width cache, so the start-up flags are
    // kept whenever the input asks for them and the cache is exercised
    // across inputs.
    if (flags_ != width::CurrentFlags()) scoped_.emplace(flags_);
  }
  const width::Flags& flags() const { return flags_; }

 private:
  width::Flags flags_;
  std::optional<width::ScopedFlagsForTesting> scoped_;
};

}  // namespace valquin::fuzz
