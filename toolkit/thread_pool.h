/* thread_pool.h - the process's one set of helper threads, and how many
   threads work is spread over.

   Starting and joining a dozen threads costs about as much as a whole
   shade table, so helpers are started once, on the first job that wants
   them (each new helper starting two more, so the calling thread starts
   only one), and sleep on a condition variable between jobs.  They are never
   joined: they sleep until the process ends, so an exit() from any thread
   (Xlib's I/O error path does that) finds no joinable thread in a static.
   Helpers start with the quit signals blocked
   (block_signals_for_new_threads, process/quit_signals.h), so those stay
   the calling thread's.  A helper that cannot be started (ulimit -u,
   ulimit -v) is not had, and none is tried again: jobs then run on the
   helpers there are, down to the calling thread alone.  A forked child
   starts a pool of its own on its first job. */
#pragma once

#include <functional>

/* The CPUs the calling thread may run on now: its affinity mask's count
   (sched_getaffinity), lowered to the cgroup v2 CPU quota of
   /sys/fs/cgroup/cpu.max where one is set; at least 1.  Where the system
   tells neither, std::thread::hardware_concurrency() (at least 1).  Reads
   the system on every call. */
int cpus_allowed_now();

/* cpus_allowed_now() as it was on the first call: the process's. */
int usable_cpus();

/* The CPUs a cgroup v2 cpu.max text allows: "QUOTA PERIOD" gives QUOTA /
   PERIOD rounded up (at least 1); "max PERIOD" (no quota) and anything
   that is not such a line give 0.  Reads only `text`. */
int cpus_in_quota(const char* text);

/* The number of threads work is spread over when its caller asks for no
   number: what thread_pool_use_size() was given last when that was
   positive (a program's QUORVEL_THREADS), else usable_cpus(). */
int thread_pool_size();

/* Sets the number thread_pool_size() returns; 0 or less: usable_cpus()
   again.  Starts no thread. */
void thread_pool_use_size(int threads);

/* Runs `own_share` on the calling thread while up to `helpers` pool
   helpers each run `helpers_share` once, and returns once own_share has
   returned and every helper that took a share has left it; a helper that
   wakes after own_share has returned takes none.  The first call that
   wants more helpers than the pool has starts one, which starts the rest
   two at a time while the job runs; they take shares as they come.
   Neither function may
   throw.  Returns false, having run nothing, when the pool is already
   running a job (another thread's, or the caller's own from inside a
   share): the caller then does the work some other way. */
bool run_on_thread_pool(int helpers, const std::function<void()>& helpers_share,
                        const std::function<void()>& own_share);

/* How many helpers the pool has, once those the jobs so far asked for
   have started or failed to (for the tests): waits for that. */
int thread_pool_helpers_once_started();
