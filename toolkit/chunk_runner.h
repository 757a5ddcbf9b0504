/* chunk_runner.h - numbered chunks of work on the calling thread and the
   pool's helper threads (toolkit/thread_pool.h).

   A shared counter hands the chunks out in increasing order to whichever
   thread asks next, so however many helpers take part, down to none,
   every chunk runs exactly once: work whose results depend only on the
   chunk's number gives the same bytes on any number of threads.  Helpers
   run with every signal blocked but the faults an instruction raises
   (block_signals_for_new_threads, process/quit_signals.h), so a quit
   signal sent to the process stays the calling thread's.  A helper that
   cannot be started (no thread or no address space for its stack to be
   had: ulimit -u, ulimit -v) is simply not had. */
#pragma once

#include <functional>

/* Runs work(0) .. work(chunks - 1), each exactly once, on the calling
   thread and up to `helpers` helper threads (none when `helpers` <= 0),
   and returns once every chunk is done and no helper is in `work` any
   more.  The helpers are the pool's; when the pool is busy with another
   job (another thread's, or this one's from inside a chunk) they are
   started for this call and joined before it returns, as
   run_chunks_on_new_threads does.  After each chunk the calling thread
   ran itself, it runs `after_own_chunk` when that is set.  `work` must be
   safe to run concurrently for different chunks.  When a chunk or
   after_own_chunk throws, no further chunks start, and the first
   exception is thrown from here once no helper is in `work`.  Allocates
   nothing but helpers it starts. */
void run_chunks_on_helpers(int chunks, int helpers, const std::function<void(int)>& work,
                           const std::function<void()>& after_own_chunk = {});

/* The same, with helpers started for this call and joined before it
   returns, never the pool's: the way of a busy pool, and the measure the
   benchmarks hold the pool to. */
void run_chunks_on_new_threads(int chunks, int helpers, const std::function<void(int)>& work,
                               const std::function<void()>& after_own_chunk = {});

/* true: run_chunks_on_helpers starts its helpers for each call, as
   run_chunks_on_new_threads does, instead of using the pool (for the
   benchmarks' before-and-after; false at start). */
void chunk_runner_start_threads_per_call(bool per_call);
