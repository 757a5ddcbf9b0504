/* quit_signals_test.cpp - what each signal does to a run.

   Each case runs in a forked child with the handlers installed and a
   cleanup that leaves a mark file (as removing a temporary would), then
   reports how the child ended: a quit signal, once or repeated at once,
   only asks to quit; repeated after the escape delay without progress it
   ends the process with that signal, while the run still calls on the host
   it only asks again; SIGHUP asks to quit like SIGTERM unless it was ignored
   at start; any other fatal signal runs the cleanup and ends the process
   with that same signal. */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "process/quit.h"
#include "process/quit_signals.h"
#include "platform/testing.h"
#include "test_support.h"

namespace {

char mark_path[4096];

void leave_mark() {
    int fd = ::open(mark_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::close(fd);
}

struct SignalCase {
    const char* name;
    int signal_number;
    int times;             /* sent this many times at once */
    bool ignored_at_start;
    bool after_the_delay;  /* one more, after the escape delay */
    /* What must happen: */
    bool survives;         /* the child reaches its end and reports */
    bool quit_requested;
    bool cleaned_up;
    /* While waiting out the delay, the run keeps calling on the host. */
    bool progressing = false;
};

/* Child: 0 when it survived with the request as expected, 3 when it
   survived without; a signal when one ended it. */
int run_child(const SignalCase& c) {
    if (c.ignored_at_start) std::signal(c.signal_number, SIG_IGN);
    quit_reset_for_tests();
    at_fatal_signal(leave_mark);
    install_quit_signals();
    for (int i = 0; i < c.times; ++i) ::kill(::getpid(), c.signal_number);
    if (c.after_the_delay) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(quit_signal_escape_seconds * 1000 + 200);
        while (std::chrono::steady_clock::now() < until) {
            if (c.progressing) quit_signals_note_progress();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(::getpid(), c.signal_number);
    }
    return quit_requested() == c.quit_requested ? 0 : 3;
}

class QuitSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(QuitSignals, EndTheRunAsTheyShould) {
    const SignalCase& c = GetParam();
    TempFolder dir;
    std::string mark = dir.file("cleaned-up");
    std::strncpy(mark_path, mark.c_str(), sizeof mark_path - 1);
    pid_t child = ::fork();
    if (child == 0) ::_exit(run_child(c));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.survives) {
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the quit request is not as expected";
    } else {
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal_number);
    }
    struct stat st;
    EXPECT_EQ(::stat(mark.c_str(), &st) == 0, c.cleaned_up);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, QuitSignals,
    ::testing::Values(
        /* name, signal, times, ignored at start, after the delay, survives, quit, cleaned up */
        SignalCase{"sigint_once", SIGINT, 1, false, false, true, true, false},
        SignalCase{"sigterm_twice_at_once", SIGTERM, 2, false, false, true, true, false},
        SignalCase{"sigint_five_times_at_once", SIGINT, 5, false, false, true, true, false},
        SignalCase{"sighup_like_sigterm", SIGHUP, 2, false, false, true, true, false},
        SignalCase{"sighup_ignored_by_nohup", SIGHUP, 1, true, false, true, false, false},
        SignalCase{"sigint_ignored_still_quits", SIGINT, 1, true, false, true, true, false},
        SignalCase{"sigterm_again_after_the_delay", SIGTERM, 1, false, true, false, true, true},
        SignalCase{"sigterm_again_while_still_ending", SIGTERM, 1, false, true, true, true, false, true},
        SignalCase{"sigusr1", SIGUSR1, 1, false, false, false, false, true},
        SignalCase{"sigalrm", SIGALRM, 1, false, false, false, false, true},
        SignalCase{"sigxcpu", SIGXCPU, 1, false, false, false, false, true},
        SignalCase{"sigpipe", SIGPIPE, 1, false, false, false, false, true},
        SignalCase{"sigpipe_ignored_at_start", SIGPIPE, 1, true, false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

/* A real fault, not a sent signal: the cleanup runs and the fault still
   ends the process (under AddressSanitizer through its own report). */
TEST(QuitSignals, AFaultCleansUpAndStillEndsTheProcess) {
    TempFolder dir;
    std::string mark = dir.file("cleaned-up");
    std::strncpy(mark_path, mark.c_str(), sizeof mark_path - 1);
    pid_t child = ::fork();
    if (child == 0) {
        at_fatal_signal(leave_mark);
        install_quit_signals();
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct stat st;
    EXPECT_EQ(::stat(mark.c_str(), &st), 0) << "the cleanup did not run";
}

}  // namespace
