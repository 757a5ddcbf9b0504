/* chunk_runner.cpp - a counter handing out chunks to the calling thread and
   the pool's helpers, or helpers started for one call. */
#include "toolkit/chunk_runner.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "process/quit_signals.h"
#include "toolkit/thread_pool.h"

namespace {

std::atomic<bool> threads_per_call{false};

/* The hand-out of one call.  A chunk that throws (std::bad_alloc) stops
   it; the first exception is kept for the calling thread. */
struct ChunkHandOut {
    int chunks;
    const std::function<void(int)>& work;
    const std::function<void()>& after_own_chunk;
    std::atomic<int> next{0};
    std::mutex failure_lock;
    std::exception_ptr failure;

    ChunkHandOut(int count, const std::function<void(int)>& chunk_work, const std::function<void()>& hook)
        : chunks(count), work(chunk_work), after_own_chunk(hook) {}

    void take(bool calling_thread) {
        try {
            for (int c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
                work(c);
                if (calling_thread && after_own_chunk) after_own_chunk();
            }
        } catch (...) {
            next.store(chunks, std::memory_order_relaxed);
            std::lock_guard<std::mutex> hold(failure_lock);
            if (!failure) failure = std::current_exception();
        }
    }
};

void take_on_new_threads(ChunkHandOut& hand_out, int helpers) {
    std::vector<std::thread> started;
    sigset_t signal_mask;
    block_signals_for_new_threads(&signal_mask);
    for (int t = 0; t < helpers; ++t) {
        /* Out of threads or memory, fewer start; the chunks are the same. */
        try {
            started.emplace_back([&hand_out] { hand_out.take(false); });
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    restore_signal_mask(&signal_mask);
    hand_out.take(true);
    for (std::thread& helper : started) helper.join();
}

}  // namespace

void run_chunks_on_new_threads(int chunks, int helpers, const std::function<void(int)>& work,
                               const std::function<void()>& after_own_chunk) {
    ChunkHandOut hand_out(chunks, work, after_own_chunk);
    take_on_new_threads(hand_out, helpers);
    if (hand_out.failure) std::rethrow_exception(hand_out.failure);
}

void run_chunks_on_helpers(int chunks, int helpers, const std::function<void(int)>& work,
                           const std::function<void()>& after_own_chunk) {
    ChunkHandOut hand_out(chunks, work, after_own_chunk);
    /* No helper can take a chunk the calling thread would not get to. */
    if (helpers > chunks - 1) helpers = chunks - 1;
    if (helpers <= 0) {
        hand_out.take(true);
    } else if (threads_per_call.load(std::memory_order_relaxed) ||
               !run_on_thread_pool(helpers, [&hand_out] { hand_out.take(false); }, [&hand_out] { hand_out.take(true); })) {
        take_on_new_threads(hand_out, helpers);
    }
    if (hand_out.failure) std::rethrow_exception(hand_out.failure);
}

void chunk_runner_start_threads_per_call(bool per_call) { threads_per_call.store(per_call); }
