/* durable_set_test.cpp - three files replaced as one set, or not at all.

   Every step of the replace is made to fail in turn (by the test hook,
   which fails a step as the system would), to see a quit signal in turn,
   and to see a fatal signal in turn (in a child process, which the signal
   ends): each time the folder must hold exactly the old set, every byte,
   with no temporary or second name left, and a folder the set created
   must be gone again.  Past the last step, only the new set. */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "files/durable_set.h"
#include "process/program.h"
#include "process/quit.h"
#include "process/quit_signals.h"
#include "platform/testing.h"
#include "test_support.h"

namespace {

const std::vector<std::uint8_t> new_picture = bytes_of(56000, 1);
const std::vector<std::uint8_t> new_heights = bytes_of(16000, 2);
const std::vector<std::uint8_t> new_table = bytes_of(65535, 3);
const DurableSetFile new_set[] = {{"vf2.pcx", new_picture.data(), new_picture.size()},
                                  {"vf2bw.pcx", new_heights.data(), new_heights.size()},
                                  {"FOG.TBL", new_table.data(), new_table.size()}};

/* The old set: two of the three names hold old files, the third is new. */
void lay_old_set(const TempFolder& dir) {
    write_bytes(dir.file("vf2.pcx"), bytes_of(300, 7));
    write_bytes(dir.file("FOG.TBL"), bytes_of(65535, 8));
    ::chmod(dir.file("FOG.TBL").c_str(), 0640);
}

void expect_old_set(const TempFolder& dir, const std::string& when) {
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"FOG.TBL", "vf2.pcx"})) << when;
    EXPECT_EQ(read_bytes(dir.file("vf2.pcx")), bytes_of(300, 7)) << when;
    EXPECT_EQ(read_bytes(dir.file("FOG.TBL")), bytes_of(65535, 8)) << when;
}

void expect_new_set(const std::string& folder) {
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"FOG.TBL", "vf2.pcx", "vf2bw.pcx"}));
    EXPECT_EQ(read_bytes(folder + "/vf2.pcx"), new_picture);
    EXPECT_EQ(read_bytes(folder + "/vf2bw.pcx"), new_heights);
    EXPECT_EQ(read_bytes(folder + "/FOG.TBL"), new_table);
}

int steps_seen = 0;
int chosen_step = -1;
bool count_steps(int step) {
    steps_seen = step + 1;
    return true;
}
bool fail_chosen_step(int step) { return step != chosen_step; }
bool quit_at_chosen_step(int step) {
    if (step == chosen_step) {
        /* As `timeout` sends it: twice, at once. */
        std::raise(SIGTERM);
        std::raise(SIGTERM);
    }
    return true;
}
bool die_at_chosen_step(int step) {
    if (step == chosen_step) std::raise(SIGUSR1);
    return true;
}

/* How many steps a set into `folder` takes, from a fresh old set. */
int steps_of_a_set(const std::string& sub) {
    TempFolder dir;
    lay_old_set(dir);
    steps_seen = 0;
    durable_set_step_hook_for_tests(count_steps);
    std::string error;
    EXPECT_TRUE(write_durable_set(dir.file(sub), new_set, 3, nullptr, &error)) << error;
    durable_set_step_hook_for_tests(nullptr);
    return steps_seen;
}

TEST(DurableSet, ReplacesAllThreeKeepingPermissionBitsAndLeavesNothingElse) {
    TempFolder dir;
    lay_old_set(dir);
    std::string error;
    ASSERT_TRUE(write_durable_set(dir.path, new_set, 3, nullptr, &error)) << error;
    expect_new_set(dir.path);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("FOG.TBL").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(DurableSet, ReplacesTheFileTheNameRuleGives) {
    TempFolder dir;
    write_bytes(dir.file("fog.tbl"), bytes_of(10, 9));
    auto upper_to_lower = [](const std::string& path) {
        return path.substr(path.size() - 7) == "FOG.TBL" ? path.substr(0, path.size() - 7) + "fog.tbl" : path;
    };
    std::string error;
    ASSERT_TRUE(write_durable_set(dir.path, new_set, 3, upper_to_lower, &error)) << error;
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"fog.tbl", "vf2.pcx", "vf2bw.pcx"}));
    EXPECT_EQ(read_bytes(dir.file("fog.tbl")), new_table);
}

TEST(DurableSet, CreatesMissingFoldersAndNamesADanglingLink) {
    TempFolder dir;
    std::string error;
    ASSERT_TRUE(write_durable_set(dir.file("a/b/"), new_set, 3, nullptr, &error)) << error;
    expect_new_set(dir.file("a/b"));

    ASSERT_EQ(::symlink("nowhere/x", dir.file("link").c_str()), 0);
    EXPECT_FALSE(write_durable_set(dir.file("link"), new_set, 3, nullptr, &error));
    EXPECT_NE(error.find(dir.file("link") + ": is a symbolic link to nowhere/x, which does not exist"),
              std::string::npos)
        << error;
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"a", "link"}));

    write_bytes(dir.file("plain"), bytes_of(5, 1));
    EXPECT_FALSE(write_durable_set(dir.file("plain/sub"), new_set, 3, nullptr, &error));
    EXPECT_NE(error.find(dir.file("plain") + ": exists and is not a folder"), std::string::npos) << error;
}

/* A failure at each step, into the old set's folder and into a new
   folder two levels deep. */
TEST(DurableSet, AFailureAtAnyStepLeavesTheOldSetAndNoNewFolder) {
    for (std::string sub : {"", "new/deeper"}) {
        int steps = steps_of_a_set(sub);
        ASSERT_EQ(steps, 8);   /* 2 folders or 2 old files aside; 3 written, 3 renamed */
        for (chosen_step = 0; chosen_step < steps; ++chosen_step) {
            TempFolder dir;
            lay_old_set(dir);
            durable_set_step_hook_for_tests(fail_chosen_step);
            std::string error;
            EXPECT_FALSE(write_durable_set(dir.file(sub), new_set, 3, nullptr, &error)) << chosen_step;
            durable_set_step_hook_for_tests(nullptr);
            std::string when = "failure at step " + std::to_string(chosen_step) + " into '" + sub + "'";
            expect_old_set(dir, when);
            EXPECT_NE(error.find("injected"), std::string::npos) << error;
            EXPECT_NE(error.find(sub.empty() ? "was changed" : "was removed again"), std::string::npos) << error;
        }
    }
}

TEST(DurableSet, AQuitSignalAtAnyStepLeavesTheOldSet) {
    install_quit_signals();
    int steps = steps_of_a_set("");
    for (chosen_step = 0; chosen_step < steps; ++chosen_step) {
        quit_reset_for_tests();
        TempFolder dir;
        lay_old_set(dir);
        durable_set_step_hook_for_tests(quit_at_chosen_step);
        std::string error;
        EXPECT_FALSE(write_durable_set(dir.path, new_set, 3, nullptr, &error));
        durable_set_step_hook_for_tests(nullptr);
        expect_old_set(dir, "quit at step " + std::to_string(chosen_step));
        EXPECT_NE(error.find("interrupted before " + dir.path + " was written; nothing in"), std::string::npos)
            << error;
    }
    quit_reset_for_tests();
}

/* The child takes the programs' start-up, so SIGUSR1 runs the cleanups
   and then ends it as SIGUSR1 would. */
TEST(DurableSet, AFatalSignalAtAnyStepLeavesTheOldSetAndNoNewFolder) {
    for (std::string sub : {"", "new/deeper"}) {
        int steps = steps_of_a_set(sub);
        for (chosen_step = 0; chosen_step <= steps; ++chosen_step) {
            TempFolder dir;
            lay_old_set(dir);
            std::fflush(nullptr);
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                start_program("durable_set_test");
                durable_set_step_hook_for_tests(die_at_chosen_step);
                std::string error;
                bool ok = write_durable_set(dir.file(sub), new_set, 3, nullptr, &error);
                ::_exit(ok ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            std::string when = "SIGUSR1 at step " + std::to_string(chosen_step) + " into '" + sub + "'";
            if (chosen_step == steps) {
                /* No such step: the set is written. */
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when << ": status " << status;
                expect_new_set(dir.file(sub));
                continue;
            }
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << when << ": status " << status;
            expect_old_set(dir, when);
        }
    }
}

}  // namespace
