#pragma once
// prefault: the memory a large table is about to fill, made present at once.
//
// Every page of fresh memory is otherwise faulted in on its first write, one
// trap a page; on a virtual machine, where such a fault costs microseconds,
// the faults of a 100,000-row sheet's row store and per-row records took a
// third of its render. One request for the whole range costs a fraction of
// that. Where the system offers no such request (or an older kernel refuses
// it) nothing happens and the pages come one by one, as before.

#include <cstddef>

namespace valquin::table {

// The whole pages inside [at, at + bytes), made present for writing.
void prefault(void* at, std::size_t bytes) noexcept;

}  // namespace valquin::table
