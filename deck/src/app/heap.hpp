#pragma once
// How the process's heap grows. glibc raises its threshold for giving large
// blocks their own mapping each time such a block is freed; after the GL
// driver's large short-lived blocks every later one of that size then stays
// in the heap, and freed heap is kept. A fixed threshold gives them back.
namespace vtl {

// Called first in main, before anything allocates much.
void fix_heap_growth();

}  // namespace vtl
