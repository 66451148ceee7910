#pragma once
// How the process's heap grows. glibc raises its threshold for giving large
// blocks their own mapping each time such a block is freed; after the GL
// driver's large short-lived blocks every later one of that size then stays
// in the heap, and freed heap is kept. A fixed threshold gives them back.
namespace vtl {

// Called first in main, before anything allocates much.
void fix_heap_growth();
// Hands the free pages of every arena back to the system: for a job thread
// that has just made and dropped much (a large states list), whose arena
// would otherwise keep them resident until the next such job.
void give_back_free_heap();

}  // namespace vtl
