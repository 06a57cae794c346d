/* Tests only, preloaded into the testbed: every allocation of more than
 * VALQUIN_FAIL_ALLOC_ABOVE bytes fails, as when memory runs out in the middle
 * of a large answer. Without the variable nothing changes. */
/* glibc's own names: the reserved spelling is the point. */
/* NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming) */
#define _GNU_SOURCE
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* old, size_t size);
/* NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming) */

static size_t limit(void) {
  /* getenv and strtoull allocate nothing, so this is safe inside malloc. */
  static size_t value;
  static int known;
  if (!known) {
    const char* text = getenv("VALQUIN_FAIL_ALLOC_ABOVE");
    value = text != NULL ? (size_t)strtoull(text, NULL, 10) : 0;
    known = 1;
  }
  return value;
}

static int refused(size_t size) {
  if (limit() == 0 || size <= limit()) return 0;
  errno = ENOMEM;
  return 1;
}

void* malloc(size_t size) { return refused(size) ? NULL : __libc_malloc(size); }

void* calloc(size_t count, size_t size) {
  return count != 0 && refused(count * size) ? NULL : __libc_calloc(count, size);
}

void* realloc(void* old, size_t size) { return refused(size) ? NULL : __libc_realloc(old, size); }
