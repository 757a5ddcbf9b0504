/* parallel.cpp - a counter handing out chunks to a few short-lived threads. */
#include "importer/parallel.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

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
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(n > 1 ? n - 1 : 0));
    for (int t = 1; t < n; ++t) {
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
    take();
    for (std::thread& h : helpers) h.join();
    if (failure) std::rethrow_exception(failure);
}
