/* parallel.cpp - a counter handing out chunks to a few short-lived threads.

   Under an address-space limit (ulimit -v) the threads' reservations, not
   the work, would be what runs an import out of memory: each thread's
   stack (8 MB as a rule) and, in glibc, a malloc arena of its own for any
   thread that allocates (64 MB, 128 MB while it is set up).  So the pieces
   share the one arena, and no more helpers start than leave room for the
   pieces' own allocations. */
#include "importer/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "process/quit_signals.h"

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
    if (threads > 0) return threads;
    static const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return cores > 0 ? cores : 1;
}

void run_chunks(int chunks, int threads, const std::function<void(int)>& work) {
    int n = std::min(thread_count(threads), chunks);
    std::atomic<int> next{0};
    /* A piece that throws (std::bad_alloc) stops the hand-out; the first
       exception is thrown again on the calling thread once all have ended. */
    std::mutex failure_lock;
    std::exception_ptr failure;
    auto take = [&] {
        try {
            for (int c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) work(c);
        } catch (...) {
            next.store(chunks, std::memory_order_relaxed);
            std::lock_guard<std::mutex> hold(failure_lock);
            if (!failure) failure = std::current_exception();
        }
    };
    share_one_arena();
    const int wanted = n > 1 ? helpers_that_fit(n - 1) : 0;
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(wanted));
    /* Quit signals are for the calling thread, which looks at the request
       between steps. */
    sigset_t signal_mask;
    block_signals_for_new_threads(&signal_mask);
    for (int t = 0; t < wanted; ++t) {
        /* Under a process or memory limit fewer threads start; the pieces
           are the same. */
        try {
            helpers.emplace_back(take);
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    restore_signal_mask(&signal_mask);
    take();
    for (std::thread& h : helpers) h.join();
    if (failure) std::rethrow_exception(failure);
}
