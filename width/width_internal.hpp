#pragma once
// The process-wide width state, reachable by this folder's tests and
// benchmarks (and by tests elsewhere that need the East Asian flags on).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cache/lru.hpp"
#include "width/cluster.hpp"
#include "width/environment.hpp"
#include "width/width.hpp"

namespace valquin::width {

// The rules in one byte: the East Asian flag in bit 0, the narrow
// box-drawing flag in bit 1, the cluster mode above them. 0 is the default:
// both flags off, CodePoints.
std::uint8_t packRules(const Rules& rules) noexcept;

// The cluster mode that VALQUIN_WIDTH_CLUSTERS asks for.
ClusterMode startupClusterMode(const Environment& env);

// Key of the width cache: the rules the width was measured under (packed)
// and the text exactly as given to Width, so that no width is served under
// other flags or another mode.
struct cacheKey {
  std::uint8_t rules = 0;
  std::string str;
};
struct CacheKeyView {
  std::uint8_t rules = 0;
  std::string_view str;
};
// Deliberately not noexcept: libstdc++ then keeps each entry's hash beside
// it, so a lookup compares hashes before it touches a stored text, and an
// eviction does not hash the evicted text again.
struct CacheKeyHash {
  using is_transparent = void;
  std::size_t operator()(const cacheKey& k) const { return hash(k.rules, k.str); }
  std::size_t operator()(const CacheKeyView& k) const { return hash(k.rules, k.str); }
  static std::size_t hash(std::uint8_t rules, std::string_view str) noexcept {
    return std::hash<std::string_view>{}(str) ^ rules;
  }
};
struct CacheKeyEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    return a.rules == b.rules && std::string_view(a.str) == std::string_view(b.str);
  }
};

// The text a key holds on the heap, counted against the cache's budget.
struct CacheKeyBytes {
  std::size_t operator()(const cacheKey& k, int) const noexcept {
    return cache::StringBytes::HeldBytes(k.str);
  }
};

// The width cache's bounds: 8192 texts and 2 MiB, bookkeeping included.
// 8192 texts of the length tables are made of (up to a hundred bytes or so)
// fit in the bytes; longer ones make it hold fewer.
inline constexpr int kWidthCacheSize = 8192;
inline constexpr std::size_t kWidthCacheBytes = std::size_t{2} << 20;
using WidthCache = cache::LRU<cacheKey, int, CacheKeyHash, CacheKeyEqual, CacheKeyBytes>;

// The process-wide width cache.
WidthCache& widthCache();

// Width without the one-byte shortcut and the cache, under the given flags
// in the CodePoints mode, or under the given rules.
int measure(std::string_view text, Flags flags);
int measure(std::string_view text, const Rules& rules);

// Sets the flags (not the mode) for the life of the object and restores them
// afterwards, emptying the width cache (and forgetting what it was about to
// admit) both ways, so that every test starts from an empty cache. Tests
// only; unlike SetFlags it leaves the Terminal mode free to ask the
// terminal.
class ScopedFlagsForTesting {
 public:
  explicit ScopedFlagsForTesting(Flags flags);
  ~ScopedFlagsForTesting();
  ScopedFlagsForTesting(const ScopedFlagsForTesting&) = delete;
  ScopedFlagsForTesting& operator=(const ScopedFlagsForTesting&) = delete;

 private:
  Flags saved_;
};

}  // namespace valquin::width
