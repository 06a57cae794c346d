// The cache is a template; this unit gives the folder's library an object file.
#include "cache/lru.hpp"

namespace valquin::cache {
template class LRU<int, int>;
}  // namespace valquin::cache
