/* key_wait_signal_test.cpp - a quit signal always ends the headless key wait.

   Standard input is an open pipe with nothing in it, so the wait would last
   for ever.  SIGINT or SIGTERM is sent to the waiting thread itself from a
   second thread, at several moments: before the wait starts, as it starts,
   and well into it.  Whenever it lands, the wait must end with -1 (no key),
   never sit on in a read that the signal slipped past. */
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/host.h"
#include "process/quit.h"
#include "platform/pc.h"
#include "test_support.h"

namespace {

struct PipeAsStdin {
    PipeAsStdin() {
        EXPECT_EQ(::pipe(ends), 0);
        saved = ::dup(STDIN_FILENO);
        ::dup2(ends[0], STDIN_FILENO);
    }
    ~PipeAsStdin() {
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        ::close(ends[0]);
        if (ends[1] >= 0) ::close(ends[1]);
    }
    int ends[2] = {-1, -1};
    int saved = -1;
};

TEST(KeyWait, AQuitSignalEndsItWheneverItArrives) {
    for (int signal_number : {SIGINT, SIGTERM}) {
        for (int delay_ms : {0, 1, 5, 50}) {
            reset_pc();
            ASSERT_EQ(host_start(HostProgram{.name = "key_wait_signal_test"}), 0);   /* installs the handlers */
            PipeAsStdin stdin_pipe;
            pthread_t waiter = pthread_self();
            std::thread sender([waiter, signal_number, delay_ms] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
                pthread_kill(waiter, signal_number);
            });
            int key = pc_dos_read_key_echo();
            sender.join();
            EXPECT_EQ(key, -1) << "signal " << signal_number << " after " << delay_ms << " ms";
            EXPECT_TRUE(quit_requested());
            EXPECT_EQ(quit_reason(), QuitReason::signal);
        }
    }
    reset_pc();
}

TEST(KeyWait, EndOfInputCountsAsTheKeyAndAByteIsEchoed) {
    reset_pc();
    {
        PipeAsStdin stdin_pipe;
        ::close(stdin_pipe.ends[1]);   /* no writer left: the end of input */
        stdin_pipe.ends[1] = -1;
        EXPECT_EQ(pc_dos_read_key_echo(), 0);
    }
    {
        PipeAsStdin stdin_pipe;
        ASSERT_EQ(::write(stdin_pipe.ends[1], "k", 1), 1);
        testing::internal::CaptureStdout();
        int key = pc_dos_read_key_echo();
        std::string echoed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(key, 'k');
        EXPECT_EQ(echoed, "k");
    }
}

/* Whatever ended the run, the key wait answers by one rule, even with a
   key already waiting: only a closed window counts as the key. */
TEST(KeyWait, AQuitRequestedBeforeTheWaitDecidesItsResult) {
    struct Case {
        QuitReason reason;
        int result;
    };
    const Case cases[] = {
        {QuitReason::signal, -1},
        {QuitReason::window_closed, 0},
        {QuitReason::display_lost, -1},
    };
    for (const Case& c : cases) {
        reset_pc();
        PipeAsStdin stdin_pipe;
        ASSERT_EQ(::write(stdin_pipe.ends[1], "k", 1), 1);
        quit_request(c.reason);
        testing::internal::CaptureStdout();
        int key = pc_dos_read_key_echo();
        std::string echoed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(key, c.result) << quit_reason_text(c.reason);
        EXPECT_EQ(echoed, "") << quit_reason_text(c.reason);
    }
    reset_pc();
}

}  // namespace
