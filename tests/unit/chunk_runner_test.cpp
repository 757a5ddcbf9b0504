/* chunk_runner_test.cpp - the toolkit's chunks on short-lived helpers.

   Every chunk runs once whatever the number of helpers; the calling
   thread's hook follows each chunk it ran itself and no other; helpers
   run with the quit signals blocked while the calling thread's mask is
   left as it was; a failing chunk reaches the caller. */
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "toolkit/chunk_runner.h"

namespace {

bool blocks_quit_signals(const sigset_t& mask) {
    return sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGHUP) == 1;
}

TEST(ChunkRunner, EachChunkOnceAndTheHookAfterEachOfTheCallersOwn) {
    const std::thread::id caller = std::this_thread::get_id();
    for (int helpers : {0, 1, 3, 16}) {
        for (int chunks : {0, 1, 7, 64}) {
            SCOPED_TRACE(::testing::Message() << helpers << " helpers, " << chunks << " chunks");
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
