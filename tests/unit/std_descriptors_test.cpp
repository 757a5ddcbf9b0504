/* std_descriptors_test.cpp - closed standard descriptors come back as
   /dev/null, in the right direction, and open ones are left alone.  Each
   case closes descriptors in a forked child, so the test's own streams
   stay as they were. */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "process/std_descriptors.h"

namespace {

struct ClosedCase {
    const char* name;
    bool closed[3];
};

/* What the child found, as an exit status: 0 good, else the failed check. */
int check_in_child(const ClosedCase& c) {
    struct stat null_device;
    if (::stat("/dev/null", &null_device) != 0) return 10;
    int keep = ::open("/dev/zero", O_RDONLY);   /* an open descriptor that must stay */
    struct stat kept_before;
    ::fstat(keep, &kept_before);
    for (int fd = 0; fd < 3; ++fd)
        if (c.closed[fd]) ::close(fd);
    if (!open_standard_descriptors()) return 11;
    for (int fd = 0; fd < 3; ++fd) {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0) return 20 + fd;
        if (!c.closed[fd]) continue;
        struct stat st;
        if (::fstat(fd, &st) != 0 || st.st_rdev != null_device.st_rdev || !S_ISCHR(st.st_mode)) return 30 + fd;
        int wanted = fd == 0 ? O_RDONLY : O_WRONLY;
        if ((flags & O_ACCMODE) != wanted) return 40 + fd;
    }
    struct stat kept_after;
    if (::fstat(keep, &kept_after) != 0 || kept_after.st_ino != kept_before.st_ino) return 50;
    /* The next file opened must not take a standard number. */
    int next = ::open("/dev/zero", O_RDONLY);
    if (next <= 2) return 60;
    return 0;
}

class StandardDescriptors : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(StandardDescriptors, ClosedOnesAreReopenedOnDevNull) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(check_in_child(GetParam()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "20+n: descriptor n not open; 30+n: not /dev/null; "
                                         "40+n: wrong direction; 50: an open one was touched; "
                                         "60: a new file took a standard number";
}

INSTANTIATE_TEST_SUITE_P(Cases, StandardDescriptors,
                         ::testing::Values(ClosedCase{"none", {false, false, false}},
                                           ClosedCase{"input", {true, false, false}},
                                           ClosedCase{"output", {false, true, false}},
                                           ClosedCase{"error", {false, false, true}},
                                           ClosedCase{"output_and_error", {false, true, true}},
                                           ClosedCase{"all_three", {true, true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
