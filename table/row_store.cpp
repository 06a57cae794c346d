#include "table/row_store.hpp"

#if defined(__linux__)
#include <sys/mman.h>

#include <cstdint>
#endif

namespace valquin::table {

// A large table fills one block after another, and every page of a fresh
// block would otherwise be faulted in on its first write, one trap a page:
// on a virtual machine, where such a fault costs microseconds, that was a
// third of the time of a 100,000-row sheet. The block is made present in
// one request instead; where the request is refused (an older kernel) the
// pages come one by one, as before.
std::unique_ptr<RowStore::Word[]> RowStore::newBlock(std::size_t size) {
  auto block = std::make_unique_for_overwrite<Word[]>(size);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t kPage = 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(block.get());
  const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (start + size * sizeof(Word)) & ~(kPage - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
  return block;
}

}  // namespace valquin::table
