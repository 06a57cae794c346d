#pragma once
// prefault: the memory a large table is about to fill, made present at once.
//
// Every page of fresh memory is otherwise faulted in on its first write, one
// trap a page, which on a virtual machine costs microseconds each; one request
// for the whole range costs a fraction of that. Only whole pages (of the
// system's page size) inside the range are asked for, so memory outside it is
// never touched. Where the system offers no such request, or the kernel
// refuses it, nothing happens and the pages come one by one on first write.

#include <cstddef>

namespace valquin::table {

// The whole pages inside [at, at + bytes), made present for writing.
void prefault(void* at, std::size_t bytes) noexcept;

}  // namespace valquin::table
