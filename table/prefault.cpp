#include "table/prefault_internal.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace valquin::table {

void prefault(void* at, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kPage = 4096;
  // Offsets from at, not addresses made from integers.
  const std::size_t misalign = reinterpret_cast<std::uintptr_t>(at) % kPage;
  const std::size_t first = misalign == 0 ? 0 : kPage - misalign;
  if (bytes <= first) return;
  const std::size_t whole = (bytes - first) / kPage * kPage;
  if (whole > 0) ::madvise(static_cast<char*>(at) + first, whole, MADV_POPULATE_WRITE);
#else
  (void)at;
  (void)bytes;
#endif
}

}  // namespace valquin::table
