// The hooks this folder's tests use to start from known flags and an empty
// cache.
#include <mutex>

#include "width/rules_internal.hpp"
#include "width/width_internal.hpp"

namespace valquin::width {
namespace {

// Swaps the flags, keeping the mode, and empties the width cache and what it
// was about to admit.
Flags swapFlagsForTesting(Flags flags) {
  State& s = state();
  Flags old;
  {
    std::lock_guard lock(s.writeMu);
    old = s.load().flags;
    s.storeFlags(flags);
  }
  s.cache.Purge();
  s.presence.Clear();
  s.doorkeeper.Clear();
  return old;
}

}  // namespace

ScopedFlagsForTesting::ScopedFlagsForTesting(Flags flags) : saved_(swapFlagsForTesting(flags)) {}

ScopedFlagsForTesting::~ScopedFlagsForTesting() { swapFlagsForTesting(saved_); }

}  // namespace valquin::width
