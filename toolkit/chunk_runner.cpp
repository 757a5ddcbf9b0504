/* chunk_runner.cpp - a counter handing out chunks to the calling thread and
   a few short-lived helpers. */
#include "toolkit/chunk_runner.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "process/quit_signals.h"

void run_chunks_on_helpers(int chunks, int helpers, const std::function<void(int)>& work,
                           const std::function<void()>& after_own_chunk) {
    std::atomic<int> next{0};
    /* A chunk that throws (std::bad_alloc) stops the hand-out; the first
       exception is thrown again on the calling thread once all have ended. */
    std::mutex failure_lock;
    std::exception_ptr failure;
    auto take = [&](bool calling_thread) {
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
    };
    std::vector<std::thread> started;
    sigset_t signal_mask;
    block_signals_for_new_threads(&signal_mask);
    for (int t = 0; t < helpers; ++t) {
        /* Out of threads or memory, fewer start; the chunks are the same. */
        try {
            started.emplace_back(take, false);
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    restore_signal_mask(&signal_mask);
    take(true);
    for (std::thread& helper : started) helper.join();
    if (failure) std::rethrow_exception(failure);
}
