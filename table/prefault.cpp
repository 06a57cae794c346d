/*
 * Makes present for writing the whole pages inside a range, from the first page boundary at or
 * after its start, rounding its end down; without MADV_POPULATE_WRITE it does nothing.
 */
#include "table/prefault_internal.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace valquin::table {

void prefault(void* at, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static const long kPageSize = ::sysconf(_SC_PAGESIZE);
  if (kPageSize <= 0) return;
  const auto kPage = static_cast<std::size_t>(kPageSize);
  // Offsets from at, not addresses made from integers.
  const std::size_t misalign = reinterpret_cast<std::uintptr_t>(at) % kPage;
  // Bytes from at to the next page boundary: with 4096-byte pages and at 100 bytes past one, first
  // is 3996.
  const std::size_t first = misalign == 0 ? 0 : kPage - misalign;
  if (bytes <= first) return;
  // Rounded down to whole pages: 10000 bytes from that at leave 6004 past the boundary, so whole
  // is 4096.
  const std::size_t whole = (bytes - first) / kPage * kPage;
  if (whole > 0) ::madvise(static_cast<char*>(at) + first, whole, MADV_POPULATE_WRITE);
#else
  (void)at;
  (void)bytes;
#endif
}

}  // namespace valquin::table
