/* parallel.h - work shared out in fixed chunks.

   The work is cut into `chunks` pieces that do not depend on the number of
   threads; threads take pieces in turn, and every piece writes only its
   own results.  Callers that combine the pieces' results in piece order
   therefore get the same bytes on one thread or on sixty. */
#pragma once

#include <functional>

/* Runs work(0) .. work(chunks - 1), each exactly once, on up to `threads`
   threads (the calling thread included; 0 means thread_pool_size(); the
   helpers are toolkit/chunk_runner.h's, quit signals blocked), fewer when
   no more can be started or an address-space limit leaves no room for
   their stacks, down to the calling thread alone.  (In glibc the threads
   share one malloc arena from the first call on.)  Returns when
   all are done.  `work` must be safe to run concurrently for
   different chunks.  When a piece throws, no further pieces start and the
   first exception is thrown from here once no helper is in `work`. */
void run_chunks(int chunks, int threads, const std::function<void(int)>& work);

/* The number of threads `threads` stands for: itself when positive, else
   thread_pool_size() (toolkit/thread_pool.h: QUORVEL_THREADS or the CPUs
   this process may use). */
int thread_count(int threads);
