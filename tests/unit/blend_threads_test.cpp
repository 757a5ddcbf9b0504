/* blend_threads_test.cpp - a blend table when no helper thread can be had.

   In a forked child the address space is limited to a little more than the
   child already uses, so no thread can get its stack (as under ulimit -v,
   or ulimit -u for a normal user).  make_blend_table, asked for 8 threads,
   must then build the table on the calling thread alone, byte-identical to
   the one built with threads before the limit, progress strip included.
   Skipped under the sanitizers, whose own memory use a limit breaks. */
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace
