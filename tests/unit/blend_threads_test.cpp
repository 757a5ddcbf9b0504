/* blend_threads_test.cpp - make_blend_table's helper threads.

   When no helper thread can be had: in a forked child the address space is
   limited to a little more than the child already uses, so no thread can
   get its stack (as under ulimit -v, or ulimit -u for a normal user).
   make_blend_table, asked for 8 threads, must then build the table on the
   calling thread alone, byte-identical to the one built with threads before
   the limit, progress strip included.  Skipped under the sanitizers, whose
   own memory use a limit breaks.

   A quit signal is never a helper's: every helper seen at work (its mask
   read from /proc while the tables are built) blocks SIGINT, SIGTERM and
   SIGHUP, though the thread that started it blocked none.  Otherwise one
   sent while the calling thread has them blocked, as the key wait does
   outside ppoll, goes to a helper, which may end without passing it on. */
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <cstdio>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "process/quit_signals.h"
#include "test_support.h"
#include "toolkit/colour_match_internal.h"
#include "toolkit/toolkit.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define UNDER_A_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define UNDER_A_SANITIZER 1
#endif
#endif

namespace {

#ifndef UNDER_A_SANITIZER
long address_space_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return -1;
}

/* Child: 0 when the table matched, 2 when it differed, 77 when the limit
   let a thread start after all (the case cannot be made here). */
int build_without_threads(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& strip) {
    std::vector<std::uint8_t> out(65536, 0);
    std::uint8_t* row = screen + 100 * 320;
    std::memset(row, 0, 320);
    long used = address_space_kb();
    rlimit limit{static_cast<rlim_t>(used + 2048) * 1024, static_cast<rlim_t>(used + 2048) * 1024};
    if (used < 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 77;
    try {
        std::thread probe([] {});
        probe.join();
        return 77;
    } catch (const std::system_error&) {
    }
    colour_match_set_threads(8);
    make_blend_table(63.0f, 63.0f, 63.0f, out.data(), toolkit_state.palette);
    if (out != expected) return 2;
    if (!std::equal(strip.begin(), strip.end(), row)) return 3;
    return 0;
}
#endif

TEST(BlendThreads, WithNoThreadToBeHadTheCallingThreadBuildsTheSameTable) {
#ifdef UNDER_A_SANITIZER
    GTEST_SKIP() << "an address space limit breaks the sanitizer's own memory";
#else
    reset_pc();
    std::mt19937 rng(41);
    for (auto& entry : toolkit_state.palette)
        for (auto& c : entry) c = static_cast<std::uint8_t>(rng() % 64);
    /* Built on this thread alone too: a thread started here would leave its
       stack cached for the child to reuse, limit or not.  That any number of
       threads gives this table is the exact tests' business. */
    std::vector<std::uint8_t> expected(65536, 0);
    colour_match_set_threads(1);
    std::memset(screen + 100 * 320, 0, 320);
    make_blend_table(63.0f, 63.0f, 63.0f, expected.data(), toolkit_state.palette);
    std::vector<std::uint8_t> strip(screen + 100 * 320, screen + 101 * 320);
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) ::_exit(build_without_threads(expected, strip));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    colour_match_set_threads(0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal " << WTERMSIG(status)
                                   << " (an uncaught thread error aborts)";
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the address space limit did not stop threads here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the table differs; 3: the progress strip differs";
#endif
}

/* Of each task of this process, by thread id: the signals it blocks, and
   the process's caught ones, which read as none once the task has ended
   (its blocked set too, then). */
struct TaskSignals {
    unsigned long long blocked = 0, caught = 0;
};

std::map<long, TaskSignals> signals_by_task() {
    std::map<long, TaskSignals> tasks;
    DIR* folder = ::opendir("/proc/self/task");
    if (!folder) return tasks;
    while (dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        TaskSignals task;
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigBlk:", 0) == 0) task.blocked = std::stoull(line.substr(7), nullptr, 16);
            if (line.rfind("SigCgt:", 0) == 0) task.caught = std::stoull(line.substr(7), nullptr, 16);
        }
        tasks[std::stol(entry->d_name)] = task;
    }
    ::closedir(folder);
    return tasks;
}

bool mask_has(unsigned long long mask, int sig) { return (mask >> (sig - 1)) & 1; }

/* Child: 0 when every helper seen blocked the quit signals, 2 when one did
   not, 77 when no helper was seen running (no thread here, or none lived
   long enough in all the tables built). */
int watch_the_helpers_masks() {
    install_quit_signals();
    std::map<long, TaskSignals> before = signals_by_task();
    std::atomic<bool> stop{false};
    std::atomic<long> caller{0};
    std::thread caller_thread;
    try {
        /* Started with this thread's mask: nothing blocked. */
        caller_thread = std::thread([&] {
            caller.store(::gettid());
            colour_match_set_threads(8);
            std::vector<std::uint8_t> out(65536, 0);
            for (int table = 0; table < 2000 && !stop.load(); ++table)
                make_blend_table(63.0f, 63.0f, 63.0f, out.data(), toolkit_state.palette);
            stop.store(true);
        });
    } catch (const std::system_error&) {
        return 77;
    }
    int seen = 0, result = 77;
    while (!stop.load()) {
        for (const auto& [task, signals] : signals_by_task()) {
            /* A thread still starting has every signal blocked, faults too;
               one running its work has its own mask; one ended has none. */
            const unsigned long long mask = signals.blocked;
            if (before.count(task) || task == caller.load() || caller.load() == 0 || signals.caught == 0 ||
                mask_has(mask, SIGSEGV))
                continue;
            if (!mask_has(mask, SIGINT) || !mask_has(mask, SIGTERM) || !mask_has(mask, SIGHUP)) result = 2;
            else if (result == 77 && ++seen >= 3) result = 0;
        }
        if (result != 77) stop.store(true);
    }
    caller_thread.join();
    return result;
}

TEST(BlendThreads, HelpersLeaveTheQuitSignalsToTheCallingThread) {
    reset_pc();
    std::mt19937 rng(7);
    for (auto& entry : toolkit_state.palette)
        for (auto& c : entry) c = static_cast<std::uint8_t>(rng() % 64);
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) ::_exit(watch_the_helpers_masks());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    colour_match_set_threads(0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no helper thread was seen at work here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a helper thread left a quit signal unblocked";
}

}  // namespace
