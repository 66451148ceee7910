#include "app/heap.hpp"

#include <malloc.h>

namespace vtl {

void fix_heap_growth() {
  // glibc's own starting value, kept from moving up: blocks of 128 KiB and
  // more are mapped and unmapped on their own, and the top of the heap is
  // trimmed past the same size.
  constexpr int kMapFrom = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMapFrom);
  mallopt(M_TRIM_THRESHOLD, kMapFrom);
}

void give_back_free_heap() {
  // Under AddressSanitizer the heap is the sanitizer's own: glibc's trim has
  // nothing to give back there, and on a thread whose glibc arena was never
  // set up it reads a null arena and crashes.
#ifndef __SANITIZE_ADDRESS__
  malloc_trim(0);
#endif
}

}  // namespace vtl
