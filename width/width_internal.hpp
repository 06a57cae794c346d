#pragma once
// The process-wide width state, reachable by this folder's tests and
// benchmarks (and by tests elsewhere that need the East Asian flags on).

#include <functional>
#include <string>
#include <string_view>

#include "cache/lru.hpp"
#include "width/width.hpp"

namespace valquin::width {

// Key of the width cache: the East Asian flag at the time of measuring and
// the text exactly as given to Width.
struct cacheKey {
  bool eastAsian = false;
  std::string str;
};
struct CacheKeyView {
  bool eastAsian = false;
  std::string_view str;
};
// Deliberately not noexcept: libstdc++ then keeps each entry's hash beside
// it, so a lookup compares hashes before it touches a stored text, and an
// eviction does not hash the evicted text again.
struct CacheKeyHash {
  using is_transparent = void;
  std::size_t operator()(const cacheKey& k) const { return hash(k.eastAsian, k.str); }
  std::size_t operator()(const CacheKeyView& k) const { return hash(k.eastAsian, k.str); }
  static std::size_t hash(bool eastAsian, std::string_view str) noexcept {
    return std::hash<std::string_view>{}(str) ^ static_cast<std::size_t>(eastAsian);
  }
};
struct CacheKeyEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    return a.eastAsian == b.eastAsian && std::string_view(a.str) == std::string_view(b.str);
  }
};

inline constexpr int kWidthCacheSize = 8192;
using WidthCache = cache::LRU<cacheKey, int, CacheKeyHash, CacheKeyEqual>;

// The process-wide width cache.
WidthCache& widthCache();

// Width without the one-byte shortcut and the cache, under the given flags.
int measure(std::string_view text, Flags flags);

// Sets the flags for the life of the object and restores them afterwards,
// emptying the width cache (and forgetting what it was about to admit) both
// ways so that no width measured under other flags is served. Tests only:
// the flags are otherwise fixed at start-up.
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
