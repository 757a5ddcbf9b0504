/* thread_pool.h - the process's one set of helper threads, and how many
   threads work is spread over.

   Starting and joining a dozen threads costs about as much as a whole
   shade table, so helpers are started once, on the first job that wants
   them or earlier (thread_pool_start_helpers), each new helper starting
   two more, so the calling thread starts only one.  Between jobs a helper
   watches its own call word for a few hundred microseconds (a new one for
   two milliseconds), then sleeps on it: a job that follows soon after the
   last finds its helpers awake, and one that follows later costs one wake
   per helper it calls.  Helpers are never
   joined: they sleep until the process ends, so an exit() from any thread
   (Xlib's I/O error path does that) finds no joinable thread in a static.
   Helpers start with the quit signals blocked
   (block_signals_for_new_threads, process/quit_signals.h), so those stay
   the calling thread's.  A helper that cannot be started (ulimit -u,
   ulimit -v) is not had, and none is tried again: jobs then run on the
   helpers there are, down to the calling thread alone.  A forked child
   starts a pool of its own on its first job.  At most 255 helpers are
   had. */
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

/* Starts helpers until the pool has `helpers` (or as many as it can
   have), so that a job which follows finds them already running: the
   calling thread starts the first and returns, the rest start in the
   background.  Nothing when `helpers` <= 0 or the pool has as many.  For a
   program that knows early it will spread work over threads, while it
   does something else first (reads its input). */
void thread_pool_start_helpers(int helpers);

/* Runs `own_share` on the calling thread while up to `helpers` pool
   helpers each run `helpers_share` once, and returns once own_share has
   returned and every helper that took a share has left it; a helper that
   wakes after own_share has returned takes none.  The first call that
   wants more helpers than the pool has starts one, which starts the rest
   two at a time while the job runs; they take shares as they come.  No
   helper takes two shares of one job.  Neither function may throw.
   Returns false, having run nothing, when the pool is already running a
   job (another thread's, or the caller's own from inside a
   share): the caller then does the work some other way. */
bool run_on_thread_pool(int helpers, const std::function<void()>& helpers_share,
                        const std::function<void()>& own_share);

/* How many helpers the pool has, once those the jobs and starts so far
   asked for have started or failed to (for the tests): waits for that. */
int thread_pool_helpers_once_started();
