/*
 * Allocates a row store's blocks without initializing their words, then prefaults them so their
 * memory is present before rows fill it.
 */
#include "table/row_store_internal.hpp"

#include "table/prefault_internal.hpp"

namespace valquin::table {

std::unique_ptr<RowStore::Word[]> RowStore::newBlock(std::size_t size) {
  auto block = std::make_unique_for_overwrite<Word[]>(size);
  prefault(block.get(), size * sizeof(Word));
  return block;
}

}  // namespace valquin::table
