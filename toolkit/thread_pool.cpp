/* thread_pool.cpp - helpers started once, each called to a job by its own
   word, spinning a moment before they sleep. */
#include "toolkit/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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

/* The most helpers the pool has: a job wanting more makes do with these. */
constexpr int most_helpers = 255;

/* How long a helper with nothing to do watches for a call before it
   sleeps.  A sleeping thread takes a system call to wake, and on a virtual
   machine whose CPU went idle with it, hundreds of microseconds more: the
   two blend tables of a shade table follow one another far sooner than
   that.  A new helper watches longer, as the job it was started for is on
   its way (the program reading its input); after a job, watching long
   would only burn a CPU until the program ends. */
constexpr std::chrono::microseconds idle_spin{300};
constexpr std::chrono::microseconds new_helper_spin{2000};

/* How long the job's owner watches its helpers finish before it sleeps:
   they take the last chunks at about the time it does. */
constexpr std::chrono::microseconds finish_spin{200};

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

/* Waits until `word` is no longer `seen`: watching it for `spin`, then
   asleep.  Returns its new value. */
template <typename T>
T wait_for_change(const std::atomic<T>& word, T seen, std::chrono::microseconds spin) {
    const auto until = std::chrono::steady_clock::now() + spin;
    for (int turn = 0;; ++turn) {
        T now = word.load(std::memory_order_acquire);
        if (now != seen) return now;
        cpu_relax();
        if (turn % 64 == 63) {
            if (std::chrono::steady_clock::now() >= until) break;
            /* A CPU shared with other work gets some of it back. */
            std::this_thread::yield();
        }
    }
    for (;;) {
        word.wait(seen, std::memory_order_acquire);
        T now = word.load(std::memory_order_acquire);
        if (now != seen) return now;
    }
}

/* One helper's call: the owner of a job adds one to it; the helper wakes
   on its change.  Apart from the others', so a call touches one line. */
struct alignas(64) HelperCall {
    std::atomic<std::uint32_t> calls{0};
};

/* One job at a time.  `offer` holds the job's number in its high half and
   the shares not yet taken in its low half, so a helper takes at most one
   share of a job; `working` counts helpers between looking at the offer
   and leaving their share, and the owner returns once it is 0 with the
   offer closed.  The lock guards only the starting of helpers. */
struct Pool {
    std::atomic<bool> busy{false};
    std::atomic<std::uint64_t> offer{0};
    std::atomic<int> working{0};
    const std::function<void()>* share = nullptr;   /* set before the offer opens */
    std::uint32_t jobs = 0;                           /* the owner's */
    HelperCall call[most_helpers];
    std::atomic<int> callable_helpers{0};             /* call words taken, in order */

    std::mutex lock;
    std::condition_variable started_all;
    int helpers = 0;
    int starting = 0;   /* being started */
    int wanted = 0;     /* the most helpers a job or a start has asked for */
    bool cannot_start_more = false;
};

constexpr std::uint64_t open_mask = 0xFFFFFFFFu;

/* Takes a share of the open job, unless this helper had one of it
   already; runs it. */
void take_a_share(Pool& p, std::uint32_t* last_job) {
    p.working.fetch_add(1, std::memory_order_seq_cst);
    std::uint64_t offer = p.offer.load(std::memory_order_seq_cst);
    bool taken = false;
    while ((offer & open_mask) != 0 && static_cast<std::uint32_t>(offer >> 32) != *last_job) {
        if (p.offer.compare_exchange_weak(offer, offer - 1, std::memory_order_seq_cst)) {
            taken = true;
            break;
        }
    }
    if (taken) {
        *last_job = static_cast<std::uint32_t>(offer >> 32);
        (*p.share)();
    }
    if (p.working.fetch_sub(1, std::memory_order_seq_cst) == 1) p.working.notify_all();
}

void helper_loop(Pool* pool);

/* Starts one helper when the pool wants more and none has failed to
   start; true when one started.  Called with `hold` locked, which it
   leaves locked. */
bool start_one_helper(Pool& p, std::unique_lock<std::mutex>& hold) {
    if (p.cannot_start_more || p.helpers + p.starting >= std::min(p.wanted, most_helpers)) return false;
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
    if (p.starting == 0 && (p.helpers >= std::min(p.wanted, most_helpers) || p.cannot_start_more))
        p.started_all.notify_all();
    return started;
}

/* A new helper starts two more, so a dozen start in a few steps of thread
   creation instead of one after another on the calling thread; they
   inherit its signal mask, the quit signals blocked.  It takes the next
   call word, so the words in use are always the first ones however the
   starts interleave or fail, then a share of a job already open, and then
   waits for its calls.  A call made before it first looks still counts:
   its words start at 0, and one share per job is all it takes. */
void helper_loop(Pool* pool) {
    {
        std::unique_lock<std::mutex> hold(pool->lock);
        for (int n = 0; n < 2 && start_one_helper(*pool, hold); ++n) {
        }
    }
    /* seq_cst like the offer: either the owner counts this helper or it sees the offer open. */
    const int index = pool->callable_helpers.fetch_add(1, std::memory_order_seq_cst);
    std::atomic<std::uint32_t>& calls = pool->call[index].calls;
    std::uint32_t seen = 0;
    std::uint32_t last_job = 0;
    take_a_share(*pool, &last_job);
    for (std::chrono::microseconds spin = new_helper_spin;; spin = idle_spin) {
        seen = wait_for_change(calls, seen, spin);
        take_a_share(*pool, &last_job);
    }
}

/* Never freed: helpers sleep in it until the process ends.  A forked
   child has none of the parent's helpers (and maybe a lock one of them
   held), so it leaves the parent's pool where it is and makes its own. */
std::atomic<Pool*> the_pool{nullptr};

#if defined(__GLIBC__)
std::atomic<Pool*> left_by_fork{nullptr};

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

/* The first helper, which starts the rest. */
void start_helpers(Pool& p, int wanted) {
    std::unique_lock<std::mutex> hold(p.lock);
    p.wanted = std::max(p.wanted, wanted);
    if (p.helpers + p.starting >= std::min(wanted, most_helpers)) return;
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

void thread_pool_start_helpers(int helpers) {
    if (helpers > 0) start_helpers(pool(), helpers);
}

bool run_on_thread_pool(int helpers, const std::function<void()>& helpers_share,
                        const std::function<void()>& own_share) {
    Pool& p = pool();
    if (p.busy.exchange(true, std::memory_order_acquire)) return false;
    helpers = std::max(helpers, 0);
    if (helpers > 0) start_helpers(p, helpers);
    /* Helpers still starting take their shares as they come; those awake
       are called, each on its own word. */
    p.share = &helpers_share;
    const std::uint32_t job = ++p.jobs;
    p.offer.store(static_cast<std::uint64_t>(job) << 32 | static_cast<std::uint32_t>(helpers),
                  std::memory_order_seq_cst);
    const int callable = std::min(helpers, p.callable_helpers.load(std::memory_order_seq_cst));
    for (int n = 0; n < callable; ++n) {
        p.call[n].calls.fetch_add(1, std::memory_order_release);
        p.call[n].calls.notify_one();
    }
    own_share();
    p.offer.store(static_cast<std::uint64_t>(job) << 32, std::memory_order_seq_cst);
    for (int working = p.working.load(std::memory_order_seq_cst); working != 0;
         working = p.working.load(std::memory_order_seq_cst))
        wait_for_change(p.working, working, finish_spin);
    p.share = nullptr;
    p.busy.store(false, std::memory_order_release);
    return true;
}

int thread_pool_helpers_once_started() {
    Pool& p = pool();
    std::unique_lock<std::mutex> hold(p.lock);
    p.started_all.wait(hold, [&p] {
        return p.starting == 0 && (p.helpers >= std::min(p.wanted, most_helpers) || p.cannot_start_more);
    });
    return p.helpers;
}
