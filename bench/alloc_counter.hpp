#pragma once
// Heap use of a benchmark executable: replaces the global operator new and
// delete to count allocations and the bytes live at the peak. Include it in
// exactly one file of an executable. Single-threaded benchmarks only need the
// relaxed counters.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace valquin::bench {

struct HeapStats {
  std::atomic<long long> live{0};         // bytes now allocated
  std::atomic<long long> peak{0};         // most bytes allocated at once since resetPeak
  std::atomic<long long> allocations{0};  // operator new calls so far
};

inline HeapStats& heap() {
  static HeapStats stats;
  return stats;
}

// Starts a new peak measurement; gives the bytes live now.
inline long long resetPeak() {
  const long long now = heap().live.load(std::memory_order_relaxed);
  heap().peak.store(now, std::memory_order_relaxed);
  return now;
}

}  // namespace valquin::bench

// The pairing of malloc in operator new with free in operator delete is the
// point of these replacements.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  auto& h = valquin::bench::heap();
  h.allocations.fetch_add(1, std::memory_order_relaxed);
  const long long live =
      h.live.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
      static_cast<long long>(malloc_usable_size(p));
  if (live > h.peak.load(std::memory_order_relaxed)) h.peak.store(live, std::memory_order_relaxed);
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  valquin::bench::heap().live.fetch_sub(static_cast<long long>(malloc_usable_size(p)),
                                        std::memory_order_relaxed);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
