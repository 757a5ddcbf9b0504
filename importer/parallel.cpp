/* parallel.cpp - a counter handing out chunks to a few short-lived threads. */
#include "importer/parallel.h"

#include <atomic>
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
    auto take = [&] {
        for (int c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) work(c);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < n; ++t) {
        /* Under a process limit fewer threads start; the pieces are the same. */
        try {
            helpers.emplace_back(take);
        } catch (const std::system_error&) {
            break;
        }
    }
    take();
    for (std::thread& h : helpers) h.join();
}
