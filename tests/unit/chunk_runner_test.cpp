/* chunk_runner_test.cpp - the toolkit's chunks on the pool's helpers.

   Every chunk runs once whatever the number of helpers, on the pool or on
   threads started per call; the calling thread's hook follows each chunk
   it ran itself and no other; helpers run with the quit signals blocked
   while the calling thread's mask is left as it was; a failing chunk
   reaches the caller.  The pool's helpers outlive a job and serve the
   next; a job started while the pool is busy (from inside a chunk, or
   from another thread) still runs every chunk once. */
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "toolkit/chunk_runner.h"
#include "toolkit/thread_pool.h"

namespace {

bool blocks_quit_signals(const sigset_t& mask) {
    return sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGHUP) == 1;
}

TEST(ChunkRunner, EachChunkOnceAndTheHookAfterEachOfTheCallersOwn) {
    const std::thread::id caller = std::this_thread::get_id();
    for (bool per_call : {false, true})
    for (int helpers : {0, 1, 3, 16}) {
        for (int chunks : {0, 1, 7, 64}) {
            SCOPED_TRACE(::testing::Message() << helpers << " helpers, " << chunks << " chunks"
                                              << (per_call ? ", started per call" : ", the pool's"));
            chunk_runner_start_threads_per_call(per_call);
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(chunks));
            std::vector<int> callers_chunks;   /* only the calling thread writes it */
            std::atomic<bool> helper_saw_quit_signals_open{false};
            int hook_calls = 0, chunks_before_each_hook_matched = 0;
            run_chunks_on_helpers(
                chunks, helpers,
                [&](int c) {
                    runs[static_cast<std::size_t>(c)].fetch_add(1);
                    if (std::this_thread::get_id() == caller) {
                        callers_chunks.push_back(c);
                    } else {
                        sigset_t mask;
                        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
                        if (!blocks_quit_signals(mask)) helper_saw_quit_signals_open.store(true);
                    }
                },
                [&] {
                    ASSERT_EQ(std::this_thread::get_id(), caller);
                    ++hook_calls;
                    chunks_before_each_hook_matched += hook_calls == static_cast<int>(callers_chunks.size());
                });
            for (int c = 0; c < chunks; ++c) EXPECT_EQ(runs[static_cast<std::size_t>(c)].load(), 1) << "chunk " << c;
            EXPECT_EQ(hook_calls, static_cast<int>(callers_chunks.size()));
            EXPECT_EQ(chunks_before_each_hook_matched, hook_calls) << "the hook runs right after each own chunk";
            EXPECT_FALSE(helper_saw_quit_signals_open.load());
            if (helpers == 0) {
                std::vector<int> in_order;
                for (int c = 0; c < chunks; ++c) in_order.push_back(c);
                EXPECT_EQ(callers_chunks, in_order) << "alone, the calling thread takes them in order";
            }
        }
    }
    chunk_runner_start_threads_per_call(false);
}

TEST(ChunkRunner, ThePoolsHelpersServeJobAfterJob) {
    run_chunks_on_helpers(64, 3, [](int) {});
    const int started = thread_pool_helpers_once_started();
    EXPECT_GE(started, 1) << "a pool with no helper here, where threads can be started";
    for (int job = 0; job < 50; ++job) {
        std::atomic<int> ran{0};
        run_chunks_on_helpers(64, 3, [&](int) { ran.fetch_add(1); });
        ASSERT_EQ(ran.load(), 64) << "job " << job;
    }
    EXPECT_EQ(thread_pool_helpers_once_started(), started) << "jobs of the same size start no more helpers";
}

/* A chunk that runs chunks of its own, and two threads running jobs at
   once: only one job has the pool, the others start their own helpers. */
TEST(ChunkRunner, JobsWhileThePoolIsBusyRunEveryChunkOnce) {
    std::vector<std::atomic<int>> inner(8 * 16);
    run_chunks_on_helpers(8, 4, [&](int outer) {
        run_chunks_on_helpers(16, 2, [&](int c) { inner[static_cast<std::size_t>(outer * 16 + c)].fetch_add(1); });
    });
    for (std::size_t n = 0; n < inner.size(); ++n) EXPECT_EQ(inner[n].load(), 1) << "inner chunk " << n;

    std::vector<std::atomic<int>> runs(4 * 256);
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&, t] {
            for (int job = 0; job < 16; ++job)
                run_chunks_on_helpers(16, 3, [&](int c) { runs[static_cast<std::size_t>(t * 256 + job * 16 + c)].fetch_add(1); });
        });
    for (std::thread& caller : callers) caller.join();
    for (std::size_t n = 0; n < runs.size(); ++n) EXPECT_EQ(runs[n].load(), 1) << "chunk " << n;
}

/* Chunks that throw on a helper reach the caller, and the pool goes on. */
TEST(ChunkRunner, AChunkFailingOnAHelperReachesTheCaller) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> helper_failed{false};
    bool caught = false;
    try {
        run_chunks_on_helpers(4096, 3, [&](int) {
            if (std::this_thread::get_id() != caller) {
                helper_failed.store(true);
                throw std::runtime_error("chunk");
            }
            /* Leaves the chunks to the helpers until one has failed, or
               the calling thread has taken the last of them. */
            while (!helper_failed.load()) {
                if (thread_pool_helpers_once_started() == 0) return;
                std::this_thread::yield();
            }
        });
    } catch (const std::runtime_error&) {
        caught = true;
    }
    if (thread_pool_helpers_once_started() == 0) GTEST_SKIP() << "no helper could be started here";
    EXPECT_TRUE(caught);
    std::atomic<int> ran{0};
    run_chunks_on_helpers(64, 3, [&](int) { ran.fetch_add(1); });
    EXPECT_EQ(ran.load(), 64);
}

TEST(ChunkRunner, TheCallersSignalMaskIsLeftAsItWas) {
    sigset_t before, after;
    pthread_sigmask(SIG_BLOCK, nullptr, &before);
    run_chunks_on_helpers(32, 4, [](int) {});
    pthread_sigmask(SIG_BLOCK, nullptr, &after);
    for (int sig = 1; sig < NSIG; ++sig) EXPECT_EQ(sigismember(&before, sig), sigismember(&after, sig)) << "signal " << sig;
}

/* A throwing hook counts as a failing chunk: the hand-out stops and the
   exception reaches the caller. */
TEST(ChunkRunner, AFailingHookReachesTheCaller) {
    std::atomic<int> ran{0};
    bool caught = false;
    try {
        run_chunks_on_helpers(64, 0, [&](int) { ran.fetch_add(1); }, [] { throw std::runtime_error("hook"); });
    } catch (const std::runtime_error&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(ran.load(), 1) << "alone, no chunk starts after the failure";
}

}  // namespace
