/* thread_pool_test.cpp - how many threads work is spread over.

   The CPUs counted are those the affinity mask allows, never the
   machine's all (std::thread::hardware_concurrency() ignores the mask),
   and no more than a cgroup CPU quota allows; QUORVEL_THREADS, passed in
   by the program, takes their place.  Helpers started ahead of a job serve
   it, each taking one share of a job at most. */
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "importer/parallel.h"
#include "toolkit/colour_match_internal.h"
#include "toolkit/testing.h"
#include "toolkit/thread_pool.h"

namespace {

TEST(ThreadPool, ACgroupQuotaIsWholeCpusRoundedUp) {
    const struct {
        const char* text;
        int cpus;
    } cases[] = {
        {"max 100000\n", 0}, {"200000 100000\n", 2}, {"200000 100000", 2}, {"150000 100000\n", 2},
        {"50000 100000\n", 1}, {"100000 100000\n", 1}, {"1600000 100000\n", 16}, {"", 0},
        {"max\n", 0},         {"0 100000\n", 0},      {"100000 0\n", 0},     {"100000 abc\n", 0},
        {"-5 100000\n", 0},   {"2x 100000\n", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(cpus_in_quota(c.text), c.cpus) << "'" << c.text << "'";
}

/* The quota of this machine's cgroup, as the pool reads it (0: none). */
int this_quota() {
    std::ifstream file("/sys/fs/cgroup/cpu.max");
    std::stringstream text;
    text << file.rdbuf();
    return file ? cpus_in_quota(text.str().c_str()) : 0;
}

TEST(ThreadPool, TheCpusCountedAreTheAffinityMasks) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    const int quota = this_quota();
    auto expected = [quota](int allowed) { return quota > 0 && quota < allowed ? quota : allowed; };
    EXPECT_EQ(cpus_allowed_now(), expected(CPU_COUNT(&all)));
    EXPECT_EQ(usable_cpus(), expected(CPU_COUNT(&all))) << "the process's count, read once";
    /* This thread alone limited to its first one or two CPUs. */
    for (int wanted : {1, 2}) {
        cpu_set_t few;
        CPU_ZERO(&few);
        int chosen = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && chosen < wanted; ++cpu)
            if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &few), ++chosen;
        if (chosen < wanted) continue;
        ASSERT_EQ(sched_setaffinity(0, sizeof few, &few), 0);
        EXPECT_EQ(cpus_allowed_now(), expected(wanted)) << wanted << " CPUs allowed";
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    }
}

/* The program's choice (QUORVEL_THREADS) stands in for the CPUs; a
   caller's own number (the importer's --threads) wins over both. */
TEST(ThreadPool, AChosenSizeTakesThePlaceOfTheCpus) {
    const int request = colour_match_thread_request();
    colour_match_set_threads(0);
    const int cpus = usable_cpus();
    for (int chosen : {1, 3, 256}) {
        thread_pool_use_size(chosen);
        EXPECT_EQ(thread_pool_size(), chosen);
        EXPECT_EQ(colour_match_threads(), chosen);
        EXPECT_EQ(thread_count(0), chosen);
        EXPECT_EQ(thread_count(5), 5);
    }
    thread_pool_use_size(0);
    EXPECT_EQ(thread_pool_size(), cpus);
    EXPECT_EQ(colour_match_threads(), cpus < 256 ? cpus : 256);
    EXPECT_EQ(thread_count(0), cpus);
    thread_pool_use_size(7);
    colour_match_set_threads(2);
    EXPECT_EQ(colour_match_threads(), 2);
    thread_pool_use_size(0);
    colour_match_set_threads(request);
}

/* The calling thread waits in its own share until every share is taken,
   so each job sees all its helpers; none takes two of one job, and none
   is the calling thread. */
TEST(ThreadPool, HelpersStartedAheadServeJobsOneShareEach) {
    constexpr int helpers = 4;
    thread_pool_start_helpers(helpers);
    const int started = thread_pool_helpers_once_started();
    if (started < helpers)
        GTEST_SKIP() << "only " << started << " of " << helpers << " helpers could be started here";
    const std::thread::id caller = std::this_thread::get_id();
    for (int job = 0; job < 30; ++job) {
        std::mutex lock;
        std::condition_variable taken;
        std::vector<std::thread::id> takers;
        bool all_taken = false;
        const bool ran = run_on_thread_pool(
            helpers,
            [&] {
                std::lock_guard<std::mutex> hold(lock);
                takers.push_back(std::this_thread::get_id());
                taken.notify_all();
            },
            [&] {
                /* A guard against a hang only: the helpers exist and are called. */
                std::unique_lock<std::mutex> hold(lock);
                all_taken = taken.wait_for(hold, std::chrono::seconds(60),
                                           [&] { return static_cast<int>(takers.size()) == helpers; });
            });
        ASSERT_TRUE(ran) << "job " << job << ": the pool was idle";
        ASSERT_TRUE(all_taken) << "job " << job << ": " << takers.size() << " of " << helpers << " shares taken";
        std::vector<std::thread::id> distinct = takers;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(distinct.size(), takers.size()) << "job " << job << ": a helper took two shares";
        EXPECT_EQ(std::count(takers.begin(), takers.end(), caller), 0) << "job " << job;
    }
    EXPECT_EQ(thread_pool_helpers_once_started(), started) << "jobs of the size started for start no more";
}

}  // namespace
