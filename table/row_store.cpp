#include "table/row_store.hpp"

#include "table/prefault_internal.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>

namespace valquin::table {

void prefault(void* at, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t kPage = 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(at);
  const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kPage - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)at;
  (void)bytes;
#endif
}

std::unique_ptr<RowStore::Word[]> RowStore::newBlock(std::size_t size) {
  auto block = std::make_unique_for_overwrite<Word[]>(size);
  prefault(block.get(), size * sizeof(Word));
  return block;
}

}  // namespace valquin::table
