/* durable_file_targets_test.cpp - what a durable write does to names that
   are not plain files: devices, FIFOs, sockets and descriptor names are
   written in place and stay what they were; symbolic links stay links and
   their targets get the new content; a table the process could not have
   written is refused before anything is made; a replaced file keeps its
   permission bits, owner and group.

   The nodes live in a test folder (a device node made with mknod where the
   system allows it), never in /dev, so a write that wrongly replaces one
   harms nothing.  Cases that need a normal user run in a forked child that
   drops to uid/gid 65534 when the test runs as root. */
#include <fcntl.h>
#include <poll.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/durable_file.h"
#include "test_support.h"

namespace {

constexpr uid_t nobody = 65534;

mode_t type_of(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

/* Everything readable from `fd` until end of file. */
std::vector<std::uint8_t> drain(int fd) {
    std::vector<std::uint8_t> got;
    std::uint8_t chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        got.insert(got.end(), chunk, chunk + n);
    }
    return got;
}

/* Runs `body` in a child process as a normal user (nobody when the test
   runs as root, else the user running it); its text is the failure, empty
   for success. */
std::string as_normal_user(const std::function<std::string()>& body) {
    int report[2];
    if (::pipe(report) != 0) return "pipe failed";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::string result;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
             ::setresuid(nobody, nobody, nobody) != 0))
            result = std::string("cannot become uid 65534: ") + std::strerror(errno);
        else
            result = body();
        [[maybe_unused]] ssize_t n = ::write(report[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::vector<std::uint8_t> text = drain(report[0]);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the child process did not end normally";
    return std::string(text.begin(), text.end());
}

/* The uid a normal-user case runs as (see as_normal_user). */
uid_t normal_user() { return ::geteuid() == 0 ? nobody : ::geteuid(); }

/* ---- Targets written in place ---- */

struct InPlaceCase {
    const char* name;
};

class DurableFileInPlace : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(DurableFileInPlace, WritesThroughAndLeavesTheNodeAsItWas) {
    const std::string kind = GetParam().name;
    TempFolder dir;
    const std::vector<std::uint8_t> data = bytes_of(65535, 11);
    std::vector<std::uint8_t> received;
    std::thread reader;
    std::string target = dir.file("FOG.TBL");
    mode_t expected_type = 0;
    int pipe_ends[2] = {-1, -1};
    int listener = -1;
    int holder = -1;
    std::atomic<bool> writer_done{false};

    if (kind == "fifo_with_a_reader") {
        ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
        expected_type = S_IFIFO;
        /* A reader must be there before the writer's non-blocking open.
           Until a writer comes, a read sees end of file, so the thread
           reads until it has as many bytes as are sent. */
        holder = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(holder, 0);
        reader = std::thread([&received, &writer_done, rd = holder, want = data.size()] {
            std::uint8_t chunk[4096];
            while (received.size() < want) {
                bool last_look = writer_done.load();
                ssize_t n = ::read(rd, chunk, sizeof chunk);
                if (n > 0) {
                    received.insert(received.end(), chunk, chunk + n);
                } else if (last_look) {
                    break;
                } else {
                    pollfd ready{rd, POLLIN, 0};
                    ::poll(&ready, 1, 1);
                }
            }
        });
    } else if (kind == "unix_socket") {
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, target.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        expected_type = S_IFSOCK;
        reader = std::thread([&received, listener] {
            int conn = ::accept(listener, nullptr, nullptr);
            if (conn >= 0) {
                received = drain(conn);
                ::close(conn);
            }
        });
    } else if (kind == "character_device") {
        /* A private copy of /dev/null's node. */
        if (::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            GTEST_SKIP() << "mknod is not allowed here (" << std::strerror(errno) << "); needs root";
        expected_type = S_IFCHR;
        received = data;   /* the null device keeps nothing to compare */
    } else if (kind == "descriptor_name" || kind == "proc_descriptor_name" || kind == "link_to_a_descriptor") {
        ASSERT_EQ(::pipe(pipe_ends), 0);
        std::string fd_name = (kind == "proc_descriptor_name" ? "/proc/self/fd/" : "/dev/fd/") +
                              std::to_string(pipe_ends[1]);
        if (kind == "link_to_a_descriptor") {
            ASSERT_EQ(::symlink(fd_name.c_str(), target.c_str()), 0);
            expected_type = S_IFLNK;
        } else {
            target = fd_name;
        }
        int rd = pipe_ends[0];
        reader = std::thread([&received, rd] { received = drain(rd); });
    }

    std::string error;
    bool ok = write_file_durably(target, data.data(), data.size(), &error);
    /* Whatever happened, the reader must come to an end. */
    writer_done = true;
    if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
    if (listener >= 0) ::shutdown(listener, SHUT_RDWR);   /* wakes a waiting accept */
    if (reader.joinable()) reader.join();
    if (listener >= 0) ::close(listener);
    if (holder >= 0) ::close(holder);
    if (pipe_ends[0] >= 0) ::close(pipe_ends[0]);

    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(received, data);
    if (expected_type != 0) {
        EXPECT_EQ(type_of(target), expected_type) << "the node was replaced";
    }
    std::vector<std::string> expected_names;
    if (target.rfind(dir.path, 0) == 0) expected_names.push_back("FOG.TBL");
    EXPECT_EQ(names_in(dir.path), expected_names) << "a temporary was left or made";
}

INSTANTIATE_TEST_SUITE_P(Targets, DurableFileInPlace,
                         ::testing::Values(InPlaceCase{"fifo_with_a_reader"}, InPlaceCase{"unix_socket"},
                                           InPlaceCase{"character_device"}, InPlaceCase{"descriptor_name"},
                                           InPlaceCase{"proc_descriptor_name"},
                                           InPlaceCase{"link_to_a_descriptor"}),
                         [](const auto& info) { return std::string(info.param.name); });

/* /dev/null itself, as a normal user (who may not write /dev, so a rename
   over it could not even be tried): written, and still a device. */
TEST(DurableFileInPlace, TheNullDeviceAsANormalUser) {
    std::string failure = as_normal_user([] {
        std::vector<std::uint8_t> data = bytes_of(20000, 1);
        std::string error;
        if (!write_file_durably("/dev/null", data.data(), data.size(), &error)) return error;
        return std::string();
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(type_of("/dev/null"), static_cast<mode_t>(S_IFCHR));
}

/* ---- Targets refused before anything is made ---- */

struct RefusedCase {
    const char* name;
    const char* message;   /* part of the message */
};

class DurableFileRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DurableFileRefused, SaysWhyAndChangesNothing) {
    const RefusedCase& c = GetParam();
    const std::string kind = c.name;
    TempFolder dir;
    std::string target = dir.file("FOG.TBL");
    mode_t expected_type = 0;
    int pipe_ends[2] = {-1, -1};

    if (kind == "fifo_without_a_reader") {
        ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
        expected_type = S_IFIFO;
    } else if (kind == "block_device") {
        if (::mknod(target.c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0)
            GTEST_SKIP() << "mknod is not allowed here (" << std::strerror(errno) << "); needs root";
        expected_type = S_IFBLK;
    } else if (kind == "link_loop") {
        ASSERT_EQ(::symlink("loop-b", dir.file("loop-a").c_str()), 0);
        ASSERT_EQ(::symlink("loop-a", dir.file("loop-b").c_str()), 0);
        ASSERT_EQ(::symlink("loop-a", target.c_str()), 0);
        expected_type = S_IFLNK;
    } else if (kind == "descriptor_not_open") {
        target = "/dev/fd/987";
    } else if (kind == "descriptor_for_reading") {
        ASSERT_EQ(::pipe(pipe_ends), 0);
        target = "/dev/fd/" + std::to_string(pipe_ends[0]);
    }
    std::vector<std::string> before = names_in(dir.path);

    std::string error;
    DurableFile file;
    bool ok = durable_file_create(&file, target, &error);
    durable_file_abandon(&file);
    for (int fd : pipe_ends)
        if (fd >= 0) ::close(fd);

    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(names_in(dir.path), before);
    if (expected_type != 0) {
        EXPECT_EQ(type_of(target), expected_type);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, DurableFileRefused,
    ::testing::Values(RefusedCase{"fifo_without_a_reader", "no process is reading it"},
                      RefusedCase{"block_device", "block device"},
                      RefusedCase{"link_loop", "Too many levels of symbolic links"},
                      RefusedCase{"descriptor_not_open", "/dev/fd/987"},
                      RefusedCase{"descriptor_for_reading", "open for reading only"}),
    [](const auto& info) { return std::string(info.param.name); });

/* ---- Symbolic links ---- */

struct LinkCase {
    const char* name;
    const char* link_text;   /* what FOG.TBL points at, relative to the link folder */
    bool target_exists;
};

class DurableFileLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DurableFileLink, TheLinkStaysAndItsTargetGetsTheNewContent) {
    const LinkCase& c = GetParam();
    TempFolder dir;
    std::filesystem::create_directories(dir.file("links"));
    std::filesystem::create_directories(dir.file("tables"));
    std::string link = dir.file("links/FOG.TBL");
    std::string target = dir.file("tables/real.tbl");
    if (c.target_exists) write_bytes(target, bytes_of(65535, 2));
    std::string text = c.link_text;
    if (text == "ABSOLUTE") text = target;
    if (text == "CHAIN") {   /* links/FOG.TBL -> links/middle -> ../tables/real.tbl */
        ASSERT_EQ(::symlink("../tables/real.tbl", dir.file("links/middle").c_str()), 0);
        text = "middle";
    }
    ASSERT_EQ(::symlink(text.c_str(), link.c_str()), 0);
    std::vector<std::string> link_folder = names_in(dir.file("links"));

    const std::vector<std::uint8_t> data = bytes_of(65535, 8);
    std::string error;
    ASSERT_TRUE(write_file_durably(link, data.data(), data.size(), &error)) << error;

    EXPECT_EQ(type_of(link), static_cast<mode_t>(S_IFLNK)) << "the link was replaced";
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), text);
    EXPECT_EQ(type_of(target), static_cast<mode_t>(S_IFREG));
    EXPECT_EQ(read_bytes(target), data);
    EXPECT_EQ(names_in(dir.file("links")), link_folder);
    EXPECT_EQ(names_in(dir.file("tables")), std::vector<std::string>{"real.tbl"});
}

INSTANTIATE_TEST_SUITE_P(Links, DurableFileLink,
                         ::testing::Values(LinkCase{"absolute", "ABSOLUTE", true},
                                           LinkCase{"relative", "../tables/real.tbl", true},
                                           LinkCase{"chain_of_two", "CHAIN", true},
                                           LinkCase{"dangling", "../tables/real.tbl", false}),
                         [](const auto& info) { return std::string(info.param.name); });

/* ---- Tables the process could not write ---- */

struct ProtectedCase {
    const char* name;
    const char* message;
};

class DurableFileProtected : public ::testing::TestWithParam<ProtectedCase> {};

TEST_P(DurableFileProtected, IsRefusedAtCreateAndKeptAsItWas) {
    const ProtectedCase& c = GetParam();
    const std::string kind = c.name;
    TempFolder dir;
    std::string folder = dir.file("shared");
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), kind == "another_users_table_in_a_sticky_folder" ? 01777 : 0777), 0);
    std::string table = folder + "/FOG.TBL";
    const std::vector<std::uint8_t> old_table = bytes_of(65535, 4);
    write_bytes(table, old_table);
    bool other_owner = kind.rfind("another_user", 0) == 0;
    if (other_owner && ::geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
    uid_t owner = other_owner ? 0 : normal_user();
    ASSERT_EQ(::chown(table.c_str(), owner, owner), 0);
    mode_t mode = kind == "write_protected" ? 0444 : kind == "another_users_table" ? 0644 : 0666;
    ASSERT_EQ(::chmod(table.c_str(), mode), 0);

    std::string failure = as_normal_user([&] {
        DurableFile file;
        std::string error;
        bool ok = durable_file_create(&file, table, &error);
        durable_file_abandon(&file);
        if (ok) return std::string("created, though the table could not be written");
        if (error.find(c.message) == std::string::npos) return "message: " + error;
        return std::string();
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(read_bytes(table), old_table);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"FOG.TBL"});
    struct stat st;
    ASSERT_EQ(::stat(table.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(st.st_uid, owner);
}

INSTANTIATE_TEST_SUITE_P(Tables, DurableFileProtected,
                         ::testing::Values(ProtectedCase{"write_protected", "Permission denied"},
                                           ProtectedCase{"another_users_table", "Permission denied"},
                                           ProtectedCase{"another_users_table_in_a_sticky_folder", "sticky"}),
                         [](const auto& info) { return std::string(info.param.name); });

/* An immutable file refuses even root, which may set the flag. */
TEST(DurableFileProtected, AnImmutableTableIsRefusedAtCreate) {
    TempFolder dir;
    std::string table = dir.file("FOG.TBL");
    const std::vector<std::uint8_t> old_table = bytes_of(65535, 6);
    write_bytes(table, old_table);
    int fd = ::open(table.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
        flags |= FS_IMMUTABLE_FL;
        set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    int why = errno;
    if (!set) {
        ::close(fd);
        GTEST_SKIP() << "cannot make a file immutable here (" << std::strerror(why)
                     << "); needs root and a file system with the flag";
    }
    DurableFile file;
    std::string error;
    bool ok = durable_file_create(&file, table, &error);
    durable_file_abandon(&file);
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(std::strerror(EPERM)), std::string::npos) << error;
    EXPECT_EQ(read_bytes(table), old_table);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"FOG.TBL"});
}

/* ---- What a replaced table keeps ---- */

struct KeptCase {
    const char* name;
    mode_t mode;
    bool given_away;   /* owned by another user */
    bool needs_root;   /* only root may write a file of this mode or owner */
};

class DurableFileKeeps : public ::testing::TestWithParam<KeptCase> {};

TEST_P(DurableFileKeeps, PermissionBitsOwnerAndGroup) {
    const KeptCase& c = GetParam();
    if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "writing this table needs root";
    TempFolder dir;
    std::string table = dir.file("FOG.TBL");
    write_bytes(table, bytes_of(100, 1));
    uid_t uid = c.given_away ? nobody : ::geteuid();
    gid_t gid = c.given_away ? nobody : ::getegid();
    ASSERT_EQ(::chown(table.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(table.c_str(), c.mode), 0);
    const std::vector<std::uint8_t> data = bytes_of(65535, 3);
    std::string error;
    ASSERT_TRUE(write_file_durably(table, data.data(), data.size(), &error)) << error;
    struct stat st;
    ASSERT_EQ(::stat(table.c_str(), &st), 0);
    EXPECT_EQ(read_bytes(table), data);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
}

INSTANTIATE_TEST_SUITE_P(Tables, DurableFileKeeps,
                         ::testing::Values(KeptCase{"private", 0600, false, false},
                                           KeptCase{"group_readable", 0640, false, false},
                                           KeptCase{"read_only_to_all", 0444, false, true},
                                           KeptCase{"another_users_private", 0600, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

/* A rename gives the name a new file; the other link keeps the old one,
   whole.  (Keeping both would mean writing the old file in place.) */
TEST(DurableFileKeeps, AHardLinkElsewhereKeepsTheOldTable) {
    TempFolder dir;
    std::string table = dir.file("FOG.TBL");
    std::string other = dir.file("other-name.tbl");
    const std::vector<std::uint8_t> old_table = bytes_of(65535, 5);
    write_bytes(table, old_table);
    ASSERT_EQ(::link(table.c_str(), other.c_str()), 0);
    const std::vector<std::uint8_t> data = bytes_of(65535, 9);
    std::string error;
    ASSERT_TRUE(write_file_durably(table, data.data(), data.size(), &error)) << error;
    EXPECT_EQ(read_bytes(table), data);
    EXPECT_EQ(read_bytes(other), old_table);
    struct stat st;
    ASSERT_EQ(::stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}

/* A FIFO whose reader leaves half-way: an error, not a SIGPIPE that would
   end the program. */
TEST(DurableFileInPlace, AReaderThatLeavesIsAnErrorNotASignal) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread reader([rd = ends[0]] {
        std::uint8_t some[1000];
        [[maybe_unused]] ssize_t n = ::read(rd, some, sizeof some);
        ::close(rd);
    });
    const std::vector<std::uint8_t> data = bytes_of(1 << 20, 7);
    std::string error;
    bool ok = write_file_durably("/dev/fd/" + std::to_string(ends[1]), data.data(), data.size(), &error);
    ::close(ends[1]);
    reader.join();
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(std::strerror(EPIPE)), std::string::npos) << error;
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "SIGPIPE left pending";
}

}  // namespace
