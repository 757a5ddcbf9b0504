/* durable_file_test.cpp - a file reaches the disk whole or not at all.

   Real faults, not mocks: a file size limit that stops the write half-way,
   a folder where the target should be, a folder that does not exist and a
   current folder that was removed.  After every failure the old target must
   be byte-identical, no temporary may be left, and the message must carry
   the system's reason.  Also the cleanup a fatal signal runs: unfinished
   temporaries go, nothing else; and the check at open, which proves what
   the create would meet while creating nothing. */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/durable_file.h"
#include "process/quit_signals.h"
#include "test_support.h"

namespace {


/* A soft file size limit for this process, lifted again at the end; a
   write past it fails with EFBIG instead of killing the process. */
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
    }
    rlimit saved{};
    void (*old_handler)(int) = nullptr;
};

TEST(DurableFile, ReplacesTheTargetWholeAndLeavesNoTemporary) {
    TempFolder dir;
    std::string target = dir.file("FOG.TBL");
    write_bytes(target, bytes_of(100, 1));
    std::vector<std::uint8_t> data = bytes_of(65535, 7);
    std::string error;
    ASSERT_TRUE(write_file_durably(target, data.data(), data.size(), &error)) << error;
    EXPECT_EQ(read_bytes(target), data);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"FOG.TBL"});

    /* The same permissions a plain create would give. */
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    /* Zero bytes is a valid file too. */
    ASSERT_TRUE(write_file_durably(dir.file("empty"), "", 0, &error)) << error;
    EXPECT_TRUE(read_bytes(dir.file("empty")).empty());
}

struct Fault {
    const char* name;
    const char* action;   /* the step that must be named in the message */
    const char* reason;   /* the system's reason */
};

class DurableFileFault : public ::testing::TestWithParam<Fault> {};

TEST_P(DurableFileFault, LeavesTheOldFileAndNoTemporary) {
    const Fault& fault = GetParam();
    TempFolder dir;
    const std::vector<std::uint8_t> old_table = bytes_of(65535, 3);
    const std::vector<std::uint8_t> data = bytes_of(65535, 9);
    std::string target = dir.file("FOG.TBL");
    std::string name = fault.name;
    bool ok = true;
    std::string error;

    if (name == "size_limit_half_way") {
        write_bytes(target, old_table);
        FileSizeLimit limit(32768);
        ok = write_file_durably(target, data.data(), data.size(), &error);
    } else if (name == "target_is_a_folder") {
        ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
        write_bytes(target + "/inside", old_table);
        ok = write_file_durably(target, data.data(), data.size(), &error);
    } else if (name == "folder_does_not_exist") {
        ok = write_file_durably(dir.file("gone/FOG.TBL"), data.data(), data.size(), &error);
    } else if (name == "current_folder_removed") {
        std::string here = std::filesystem::current_path();
        std::string doomed = dir.file("doomed");
        ASSERT_EQ(::mkdir(doomed.c_str(), 0755), 0);
        ASSERT_EQ(::chdir(doomed.c_str()), 0);
        ASSERT_EQ(::rmdir(doomed.c_str()), 0);
        ok = write_file_durably("FOG.TBL", data.data(), data.size(), &error);
        ASSERT_EQ(::chdir(here.c_str()), 0);
    }

    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(fault.action), std::string::npos) << error;
    EXPECT_NE(error.find(fault.reason), std::string::npos) << error;
    if (name == "size_limit_half_way") {
        EXPECT_EQ(read_bytes(target), old_table);
        EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"FOG.TBL"});
    } else if (name == "target_is_a_folder") {
        EXPECT_TRUE(std::filesystem::is_directory(target));
        EXPECT_EQ(read_bytes(target + "/inside"), old_table);
        EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"FOG.TBL"});
    } else {
        EXPECT_TRUE(names_in(dir.path).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, DurableFileFault,
                         ::testing::Values(Fault{"size_limit_half_way", "writing", std::strerror(EFBIG)},
                                           Fault{"target_is_a_folder", "cannot write", std::strerror(EISDIR)},
                                           Fault{"folder_does_not_exist", "gone/FOG.TBL", std::strerror(ENOENT)},
                                           Fault{"current_folder_removed", "FOG.TBL", std::strerror(ENOENT)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DurableFile, AbandoningHalfAWriteLeavesTheOldFile) {
    TempFolder dir;
    std::string target = dir.file("FOG.TBL");
    const std::vector<std::uint8_t> old_table = bytes_of(65535, 5);
    write_bytes(target, old_table);
    DurableFile file;
    std::string error;
    ASSERT_TRUE(durable_file_create(&file, target, &error)) << error;
    EXPECT_EQ(names_in(dir.path).size(), 2u);   /* the temporary sits beside the target */
    std::vector<std::uint8_t> half = bytes_of(30000, 8);
    ASSERT_TRUE(durable_file_write(&file, half.data(), half.size(), &error)) << error;
    durable_file_abandon(&file);
    durable_file_abandon(&file);   /* twice is harmless */
    EXPECT_EQ(read_bytes(target), old_table);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"FOG.TBL"});
}

}  // namespace

namespace {

/* What a fatal signal's handler does: every temporary still under way goes,
   the old target stays, and a finished write is not touched. */
TEST(DurableFile, TheSignalCleanupRemovesOnlyUnfinishedTemporaries) {
    TempFolder dir;
    const std::vector<std::uint8_t> old_table = bytes_of(65535, 5);
    write_bytes(dir.file("FOG.TBL"), old_table);
    std::string error;
    ASSERT_TRUE(write_file_durably(dir.file("done.pcx"), old_table.data(), 1000, &error)) << error;
    DurableFile first, second;
    ASSERT_TRUE(durable_file_create(&first, dir.file("FOG.TBL"), &error)) << error;
    ASSERT_TRUE(durable_file_create(&second, dir.file("shot.pcx"), &error)) << error;
    ASSERT_TRUE(durable_file_write(&first, old_table.data(), 30000, &error)) << error;
    EXPECT_EQ(names_in(dir.path).size(), 4u);
    remove_durable_temporaries_now();
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"FOG.TBL", "done.pcx"}));
    EXPECT_EQ(read_bytes(dir.file("FOG.TBL")), old_table);
    durable_file_abandon(&first);
    durable_file_abandon(&second);
    /* The slots are free again: a new write is listed and removed too. */
    DurableFile third;
    ASSERT_TRUE(durable_file_create(&third, dir.file("FOG.TBL"), &error)) << error;
    remove_durable_temporaries_now();
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"FOG.TBL", "done.pcx"}));
    durable_file_abandon(&third);
}

}  // namespace

namespace {

/* Opening proves what creating would meet, and creates nothing: the same
   refusal, word for word, for every target a create refuses; for one it
   takes, no file until the start, which makes the temporary (and registers
   the cleanup a fatal signal runs). */
TEST(DurableFile, OpeningRefusesWhatCreatingWouldAndCreatesNothing) {
    TempFolder dir;
    ASSERT_EQ(::mkdir(dir.file("a-folder").c_str(), 0755), 0);
    const std::string here = std::filesystem::current_path();
    for (const char* name : {"gone/FOG.TBL", "a-folder", "removed folder"}) {
        std::string target = dir.file(name);
        if (std::string(name) == "removed folder") {
            std::string doomed = dir.file("doomed");
            ASSERT_EQ(::mkdir(doomed.c_str(), 0755), 0);
            ASSERT_EQ(::chdir(doomed.c_str()), 0);
            ASSERT_EQ(::rmdir(doomed.c_str()), 0);
            target = "FOG.TBL";
        }
        DurableFile opened, created;
        std::string open_error, create_error;
        EXPECT_FALSE(durable_file_open(&opened, target, &open_error)) << name;
        EXPECT_FALSE(durable_file_create(&created, target, &create_error)) << name;
        EXPECT_EQ(open_error, create_error) << name;
        EXPECT_FALSE(open_error.empty()) << name;
        ASSERT_EQ(::chdir(here.c_str()), 0);
        EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"a-folder"}) << name;
    }

    const std::vector<std::uint8_t> old_table = bytes_of(65535, 2), data = bytes_of(65535, 7);
    write_bytes(dir.file("FOG.TBL"), old_table);
    for (bool signalled : {true, false}) {
        DurableFile file;
        std::string error;
        ASSERT_TRUE(durable_file_open(&file, dir.file("FOG.TBL"), &error)) << error;
        EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"FOG.TBL", "a-folder"}));
        ASSERT_TRUE(durable_file_start(&file, &error)) << error;
        EXPECT_EQ(names_in(dir.path).size(), 3u) << "no temporary beside the table";
        ASSERT_TRUE(durable_file_write(&file, data.data(), data.size(), &error)) << error;
        if (signalled) {
            run_fatal_signal_cleanups();
            EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"FOG.TBL", "a-folder"}));
            EXPECT_EQ(read_bytes(dir.file("FOG.TBL")), old_table);
            durable_file_abandon(&file);
        } else {
            ASSERT_TRUE(durable_file_commit(&file, &error)) << error;
            EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"FOG.TBL", "a-folder"}));
            EXPECT_EQ(read_bytes(dir.file("FOG.TBL")), data);
        }
    }
}

}  // namespace
