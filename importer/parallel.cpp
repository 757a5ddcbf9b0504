/* parallel.cpp - the importer's chunks on the toolkit's thread pool.

   Under an address-space limit (ulimit -v) the threads' reservations, not
   the work, would be what runs an import out of memory: each thread's
   stack (8 MB as a rule) and, in glibc, a malloc arena of its own for any
   thread that allocates (64 MB, 128 MB while it is set up).  So the pieces
   share the one arena, and no more helpers start than leave room for the
   pieces' own allocations. */
#include "importer/parallel.h"

#include <algorithm>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "toolkit/chunk_runner.h"
#include "toolkit/thread_pool.h"

namespace {

#if defined(__GLIBC__)
/* The helpers that fit under the address-space limit beside what the
   process holds now: each takes its stack and a few megabytes of work
   (stb_image_resize takes about one a band), and a reserve stays free for
   the calling thread.  No limit, or no way to tell: `wanted`. */
int helpers_that_fit(int wanted) {
    rlimit space{}, stack{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return wanted;
    long pages = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    bool read = f && std::fscanf(f, "%ld", &pages) == 1;
    if (f) std::fclose(f);
    if (!read) return wanted;
    const double held = static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE));
    /* A thread's stack is the stack limit's size, or glibc's 32 MB without one. */
    const double stack_bytes =
        getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY ? static_cast<double>(stack.rlim_cur)
                                                                                : 32.0 * 1024 * 1024;
    const double work = 4.0 * 1024 * 1024, reserve = 32.0 * 1024 * 1024;
    const double room = static_cast<double>(space.rlim_cur) - held - reserve;
    return room <= 0 ? 0 : static_cast<int>(std::min<double>(wanted, room / (stack_bytes + work)));
}

void share_one_arena() {
    static const bool shared = mallopt(M_ARENA_MAX, 1) == 1;
    (void)shared;
}
#else
int helpers_that_fit(int wanted) { return wanted; }
void share_one_arena() {}
#endif

}  // namespace

int thread_count(int threads) {
    return threads > 0 ? threads : thread_pool_size();
}

void run_chunks(int chunks, int threads, const std::function<void(int)>& work) {
    int n = std::min(thread_count(threads), chunks);
    share_one_arena();
    /* Under a process or memory limit fewer threads start; the pieces are
       the same.  Quit signals are for the calling thread, which looks at
       the request between steps. */
    run_chunks_on_helpers(chunks, n > 1 ? helpers_that_fit(n - 1) : 0, work);
}
