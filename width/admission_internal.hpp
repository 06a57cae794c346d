#pragma once
// Which texts the width cache looks up and which it admits: short and long
// texts are walked, a text enters on its second miss within a window, and a text is
// looked up only while its fingerprint's bucket may hold it.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "width/width_internal.hpp"

namespace valquin::width {

// The length and the first and last eight bytes of a text, mixed: cheaper
// than hashing the whole text, and texts that share all three are rare.
inline std::uint64_t fingerprint(std::string_view text) noexcept {
  std::uint64_t head = 0, tail = 0;
  const std::size_t n = std::min<std::size_t>(text.size(), 8);
  std::memcpy(&head, text.data(), n);
  std::memcpy(&tail, text.data() + text.size() - n, n);
  std::uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ull)) + text.size();
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

// Admission to the width cache for texts worth caching: a text enters on its
// second miss within a window of misses, so that a stream of distinct texts
// (more than the cache holds) pays neither insertion nor eviction, while a
// text measured again soon is cached from then on. The window is a table of
// fingerprints, read and written without a lock: a lost or mistaken entry
// only admits a text a miss later or sooner, never changes a width.
//
// Each fingerprint carries the time of its miss, counted in misses, and a
// text seen again later than the window is not admitted: a text that comes
// back only after more misses than the cache holds entries would be hit
// with the cache's memory gone cold, a hit that costs more than the walk it
// saves. The window is as long as the cache, so a working set the cache can
// hold is admitted on its second round (BM_WidthWorkingSet), and a stream
// that repeats only after more misses than that is never admitted
// (bench_width_corpus).
class Doorkeeper {
 public:
  // f is the text's fingerprint.
  bool Admit(std::uint64_t f) noexcept {
    std::atomic<std::uint32_t>& slot = seen_[f & (kSlots - 1)];
    // The upper bits tell texts apart; one of them is set, so that no entry
    // reads as an empty slot.
    const std::uint32_t tag =
        (static_cast<std::uint32_t>(f >> 32) & ~kEpochMask) | (kEpochMask + 1);
    const std::uint32_t tick = tick_.load(std::memory_order_relaxed);
    tick_.store(tick + 1, std::memory_order_relaxed);
    const std::uint32_t epoch = (tick >> kEpochShift) & kEpochMask;
    const std::uint32_t held = slot.load(std::memory_order_relaxed);
    if ((held & ~kEpochMask) == tag) {
      if (((epoch - held) & kEpochMask) < kWindowEpochs) return true;
      slot.store(tag | epoch, std::memory_order_relaxed);
      return false;
    }
    // Another text's fingerprint is replaced three times in four, at
    // random: two texts of a working set that share a slot would otherwise
    // wipe each other out on every round and never be admitted, while a
    // stream of distinct texts still wipes out almost every fingerprint
    // before its text comes again (BM_WidthWorkingSet). Lost updates of the
    // counter only change which time that is.
    const bool replace = held == 0 || ((tick * 0x9E3779B9u) ^ tag) >> 30 != 0;
    if (replace) slot.store(tag | epoch, std::memory_order_relaxed);
    return false;
  }
  void Clear() noexcept {
    for (auto& slot : seen_) slot.store(0, std::memory_order_relaxed);
  }

 private:
  static constexpr std::size_t kSlots = 4096;
  // Time in epochs of 1024 misses, kept in the low byte of a slot; it wraps
  // after 256 epochs, and a fingerprint that old is almost always gone.
  static constexpr int kEpochShift = 10;
  static constexpr std::uint32_t kEpochMask = 0xFF;
  static constexpr std::uint32_t kWindowEpochs = (kWidthCacheSize >> kEpochShift) + 1;
  std::array<std::atomic<std::uint32_t>, kSlots> seen_{};
  std::atomic<std::uint32_t> tick_{0};
};

// Which texts the width cache may hold: a count of cached texts per
// fingerprint bucket, raised on admission and lowered on eviction. A text
// whose bucket is empty is not looked up: in a stream of texts that are
// mostly not cached, the look-up in a full cache (its locks, the hash of the
// whole text and the buckets and entries it reads from memory) costs more
// than the walk it could save. A bucket never reads empty while a text of it
// is cached, except for the moment between an eviction and an admission on
// two threads: that text is then walked once more, its width the same.
class Presence {
 public:
  // Each takes the text's fingerprint.
  bool MayHold(std::uint64_t f) const noexcept {
    return counts_[index(f)].load(std::memory_order_relaxed) != 0;
  }
  void Added(std::uint64_t f) noexcept {
    counts_[index(f)].fetch_add(1, std::memory_order_relaxed);
  }
  void Evicted(std::uint64_t f) noexcept {
    counts_[index(f)].fetch_sub(1, std::memory_order_relaxed);
  }
  void Clear() noexcept {
    for (auto& c : counts_) c.store(0, std::memory_order_relaxed);
  }

 private:
  // Two buckets for each entry of the cache, one byte each: small enough to
  // stay in the processor's cache beside the doorkeeper (a larger one costs
  // a memory read per text), and with the cache full a text that is not
  // cached finds its bucket empty six times in ten. A count that wraps only costs
  // walks.
  static constexpr std::size_t kBuckets = 16384;
  static std::size_t index(std::uint64_t f) noexcept { return (f >> 12) & (kBuckets - 1); }
  std::array<std::atomic<std::uint8_t>, kBuckets> counts_{};
};

// Texts shorter than this are measured, not looked up: a cache hit saves
// the walk of the text but costs the hash and the look-up, and below this
// length the walk is cheap enough that most texts would have to be measured
// again for the cache to pay (see BM_CacheHitByLength, BM_WalkByLength).
inline constexpr std::size_t kCacheMinBytes = 32;

// Texts longer than this are measured every time, never kept. A hit saves
// about three quarters of the walk at any length (the hash and the
// comparison of the whole text grow with it as the walk does; at this
// length a hit takes a quarter of a microsecond, the walk under one:
// BM_CacheHitByLength, BM_WalkByLength), but a kept copy of a text of a
// megabyte would take half the cache's bytes, the room of thousands of
// table cells; and keying it by a hash alone, without the text, could give
// a wrong width on a collision.
inline constexpr std::size_t kCacheMaxBytes = 1024;

}  // namespace valquin::width
