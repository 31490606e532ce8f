// Preloaded into the bench shell by allocs.sh: counts the heap allocations of
// the process (malloc and the aligned ones asio's recycling allocator makes,
// which do not pass through malloc) and writes the counts to $ALLOC_COUNT_OUT
// when the process exits. Counts only; every call goes on to the C library.
#define _GNU_SOURCE
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>

extern void* __libc_malloc(size_t);
extern void* __libc_memalign(size_t, size_t);

static atomic_long plain, plain_large, aligned, aligned_large;

static void count(atomic_long* all, atomic_long* large, size_t size) {
  atomic_fetch_add_explicit(all, 1, memory_order_relaxed);
  if (size > 1024) atomic_fetch_add_explicit(large, 1, memory_order_relaxed);
}

void* malloc(size_t size) {
  count(&plain, &plain_large, size);
  return __libc_malloc(size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  count(&aligned, &aligned_large, size);
  return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
  count(&aligned, &aligned_large, size);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  count(&aligned, &aligned_large, size);
  *out = __libc_memalign(alignment, size);
  return *out ? 0 : 12;  // ENOMEM
}

__attribute__((destructor)) static void write_counts(void) {
  const char* path = getenv("ALLOC_COUNT_OUT");
  FILE* out = path ? fopen(path, "w") : NULL;
  if (!out) return;
  fprintf(out, "%ld %ld %ld %ld\n", (long)plain, (long)plain_large, (long)aligned, (long)aligned_large);
  fclose(out);
}
