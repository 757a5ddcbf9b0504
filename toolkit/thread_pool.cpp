/* thread_pool.cpp - helpers started once and asleep between jobs. */
#include "toolkit/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if defined(__GLIBC__)
#include <pthread.h>
#include <sched.h>
#endif

#include "process/quit_signals.h"

namespace {

std::atomic<int> chosen_size{0};

/* One job at a time: `busy` is the job's owner's; the helpers take
   `open_shares` one each, and the owner waits for `working` to reach 0. */
struct Pool {
    std::mutex lock;
    std::condition_variable wake, finished, started_all;
    bool busy = false;
    const std::function<void()>* share = nullptr;
    int open_shares = 0;
    int working = 0;
    int helpers = 0;
    int starting = 0;   /* being started */
    int wanted = 0;     /* the most helpers a job has asked for */
    bool cannot_start_more = false;
};

void helper_loop(Pool* pool);

/* Starts one helper when the pool wants more and none has failed to
   start; true when one started.  Called with `hold` locked, which it
   leaves locked. */
bool start_one_helper(Pool& p, std::unique_lock<std::mutex>& hold) {
    if (p.cannot_start_more || p.helpers + p.starting >= p.wanted) return false;
    ++p.starting;
    hold.unlock();
    bool started = true;
    /* Out of threads or memory, fewer start; the chunks are the same. */
    try {
        std::thread(helper_loop, &p).detach();
    } catch (const std::system_error&) {
        started = false;
    } catch (const std::bad_alloc&) {
        started = false;
    }
    hold.lock();
    --p.starting;
    if (started) ++p.helpers;
    else p.cannot_start_more = true;
    if (p.starting == 0 && (p.helpers >= p.wanted || p.cannot_start_more)) p.started_all.notify_all();
    return started;
}

/* A new helper starts two more before it sleeps, so a dozen start in a
   few steps of thread creation while the job is already running, instead
   of one after another on the calling thread.  They inherit its signal
   mask, the quit signals blocked. */
void helper_loop(Pool* pool) {
    std::unique_lock<std::mutex> hold(pool->lock);
    for (int n = 0; n < 2 && start_one_helper(*pool, hold); ++n) {
    }
    for (;;) {
        pool->wake.wait(hold, [pool] { return pool->open_shares > 0; });
        --pool->open_shares;
        ++pool->working;
        const std::function<void()>* share = pool->share;
        hold.unlock();
        (*share)();
        hold.lock();
        if (--pool->working == 0) pool->finished.notify_one();
    }
}

/* Never freed: helpers sleep in it until the process ends.  A forked
   child has none of the parent's helpers (and maybe a lock one of them
   held), so it leaves the parent's pool where it is and makes its own. */
std::atomic<Pool*> the_pool{nullptr};
std::atomic<Pool*> left_by_fork{nullptr};

#if defined(__GLIBC__)
void forget_pool_in_child() { left_by_fork.store(the_pool.exchange(nullptr)); }
#endif

Pool& pool() {
    if (Pool* p = the_pool.load(std::memory_order_acquire)) return *p;
#if defined(__GLIBC__)
    static const bool fork_rule = pthread_atfork(nullptr, nullptr, forget_pool_in_child) == 0;
    (void)fork_rule;
#endif
    Pool* made = new Pool;
    Pool* expected = nullptr;
    if (the_pool.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return *made;
    delete made;
    return *expected;
}

/* Called by the job's owner only: the first helper, which starts the
   rest. */
void start_helpers(Pool& p, int wanted) {
    std::unique_lock<std::mutex> hold(p.lock);
    p.wanted = std::max(p.wanted, wanted);
    if (p.helpers + p.starting >= wanted) return;
    sigset_t signal_mask;
    block_signals_for_new_threads(&signal_mask);
    start_one_helper(p, hold);
    restore_signal_mask(&signal_mask);
}

int affinity_cpus() {
#if defined(__GLIBC__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    return static_cast<int>(std::thread::hardware_concurrency());
}

int quota_cpus() {
    std::FILE* f = std::fopen("/sys/fs/cgroup/cpu.max", "r");
    if (!f) return 0;
    char line[128] = {};
    bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read ? cpus_in_quota(line) : 0;
}

}  // namespace

int cpus_in_quota(const char* text) {
    char* end = nullptr;
    long long quota = std::strtoll(text, &end, 10);
    if (end == text || *end != ' ' || quota <= 0) return 0;
    const char* period_text = end + 1;
    long long period = std::strtoll(period_text, &end, 10);
    if (end == period_text || (*end != '\0' && *end != '\n') || period <= 0) return 0;
    long long cpus = (quota + period - 1) / period;
    return static_cast<int>(std::min<long long>(cpus, 1 << 20));
}

int cpus_allowed_now() {
    int n = affinity_cpus();
    int quota = quota_cpus();
    if (quota > 0 && (n <= 0 || quota < n)) n = quota;
    return n > 0 ? n : 1;
}

int usable_cpus() {
    static const int cpus = cpus_allowed_now();
    return cpus;
}

int thread_pool_size() {
    int n = chosen_size.load(std::memory_order_relaxed);
    return n > 0 ? n : usable_cpus();
}

void thread_pool_use_size(int threads) { chosen_size.store(threads, std::memory_order_relaxed); }

bool run_on_thread_pool(int helpers, const std::function<void()>& helpers_share,
                        const std::function<void()>& own_share) {
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (p.busy) return false;
        p.busy = true;
    }
    if (helpers > 0) start_helpers(p, helpers);
    /* Helpers still starting take their shares as they come. */
    int sleeping = 0;
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.share = &helpers_share;
        p.open_shares = std::max(helpers, 0);
        sleeping = std::min(p.open_shares, p.helpers);
    }
    for (int n = 0; n < sleeping; ++n) p.wake.notify_one();
    own_share();
    std::unique_lock<std::mutex> hold(p.lock);
    p.open_shares = 0;
    p.finished.wait(hold, [&p] { return p.working == 0; });
    p.share = nullptr;
    p.busy = false;
    return true;
}

int thread_pool_helpers_once_started() {
    Pool& p = pool();
    std::unique_lock<std::mutex> hold(p.lock);
    p.started_all.wait(hold, [&p] { return p.starting == 0 && (p.helpers >= p.wanted || p.cannot_start_more); });
    return p.helpers;
}
