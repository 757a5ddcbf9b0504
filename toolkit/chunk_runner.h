/* chunk_runner.h - numbered chunks of work on the calling thread and a few
   short-lived helper threads.

   A shared counter hands the chunks out in increasing order to whichever
   thread asks next, so however many helpers start, down to none, every
   chunk runs exactly once: work whose results depend only on the chunk's
   number gives the same bytes on any number of threads.  Helpers start
   with every signal blocked but the faults an instruction raises
   (block_signals_for_new_threads, process/quit_signals.h), so a quit
   signal sent to the process stays the calling thread's.  A helper that
   cannot be started (no thread or no address space for its stack to be
   had: ulimit -u, ulimit -v) is simply not had. */
#pragma once

#include <functional>

/* Runs work(0) .. work(chunks - 1), each exactly once, on the calling
   thread and up to `helpers` helper threads started for this call (none
   when `helpers` <= 0), and returns once every chunk is done and every
   helper has ended.  After each chunk the calling thread ran itself, it
   runs `after_own_chunk` when that is set.  `work` must be safe to run
   concurrently for different chunks.  When a chunk or after_own_chunk
   throws, no further chunks start, and the first exception is thrown from
   here once every helper has ended.  Allocates only the helpers. */
void run_chunks_on_helpers(int chunks, int helpers, const std::function<void(int)>& work,
                           const std::function<void()>& after_own_chunk = {});
