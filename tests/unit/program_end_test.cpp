/* program_end_test.cpp - the end every program goes through: output lost
   on standard output is said, with the system's reason, and fails a run
   that had succeeded; a failed run keeps its status; output that arrived
   is neither doubled nor lost.  Each case runs in a forked child whose
   standard output is the case's, so the test's own streams stay as they
   were. */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "process/program.h"
#include "test_support.h"

namespace {

enum class Output { full_device, plain_file, pipe_without_reader };

struct EndCase {
    const char* name;
    Output output;
    const char* printed;      /* what the run prints to standard output */
    bool flushed_as_it_goes;  /* each piece flushed at once, as an echoed key is */
    int status;               /* what the run ended on */
    int want_status;
    int want_reason;          /* errno whose text ends the message; 0: no message */
};

const EndCase cases[] = {
    {"lost at the end", Output::full_device, "banner\n", false, 0, 1, ENOSPC},
    {"lost while it ran", Output::full_device, "x", true, 0, 1, ENOSPC},
    {"lost by a run that failed", Output::full_device, "usage\n", false, 2, 2, ENOSPC},
    {"nothing printed to a full device", Output::full_device, "", false, 0, 0, 0},
    {"a reader that left, SIGPIPE ignored", Output::pipe_without_reader, "banner\n", false, 0, 1, EPIPE},
    {"arrived", Output::plain_file, "banner\n", true, 0, 0, 0},
    {"arrived, a failed run", Output::plain_file, "banner\n", false, 3, 3, 0},
};

TEST(ProgramEnd, LostStandardOutputIsSaidAndFailsTheRun) {
    for (const EndCase& c : cases) {
        TempFolder dir;
        const std::string out_path = dir.file("out.txt"), err_path = dir.file("err.txt");
        std::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, STDERR_FILENO);
            int out = -1;
            if (c.output == Output::full_device) out = ::open("/dev/full", O_WRONLY);
            if (c.output == Output::plain_file) out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (c.output == Output::pipe_without_reader) {
                int ends[2];
                if (::pipe(ends) != 0) ::_exit(99);
                ::close(ends[0]);
                out = ends[1];
                std::signal(SIGPIPE, SIG_IGN);   /* inherited ignored: the programs keep it so */
            }
            ::dup2(out, STDOUT_FILENO);
            if (!start_program("endtest")) ::_exit(98);
            for (const char* p = c.printed; *p; ++p) {
                std::fputc(*p, stdout);
                if (c.flushed_as_it_goes) std::fflush(stdout);
            }
            ::_exit(end_program(c.status));
        }
        int wait_status = 0;
        ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
        ASSERT_TRUE(WIFEXITED(wait_status)) << c.name << ": ended by signal " << WTERMSIG(wait_status);
        EXPECT_EQ(WEXITSTATUS(wait_status), c.want_status) << c.name;
        std::vector<std::uint8_t> err = read_bytes(err_path);
        std::string said(err.begin(), err.end());
        std::string want = c.want_reason == 0 ? std::string()
                                              : std::string("endtest: write error on standard output: ") +
                                                    std::strerror(c.want_reason) + "\n";
        EXPECT_EQ(said, want) << c.name;
        if (c.output == Output::plain_file) {
            std::vector<std::uint8_t> out = read_bytes(out_path);
            EXPECT_EQ(std::string(out.begin(), out.end()), c.printed) << c.name;
        }
    }
}

}  // namespace
