/* write_target.cpp - follow links, recognise descriptors and devices. */
#include "files/write_target.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Forty links are followed; a forty-first is refused with ELOOP.
constexpr int max_link_hops = 40;   /* the kernel's own limit */

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

/* N when `digits` is a plain decimal number, else -1. */
int parse_descriptor(const std::string& digits) {
    // Nine digits at most keep the sum inside an int: 999999999 fits, while ten digits could
    // overflow.
    if (digits.empty() || digits.size() > 9) return -1;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        // For "12", n goes 0, 1, 12. Leading zeros are accepted, so "007" gives 7.
        n = n * 10 + (c - '0');
    }
    return n;
}

/* The descriptor a name stands for, or -1.  These names are links into
   /proc whose text ("pipe:[123]") is no file name, so they are recognised
   by name before any link is read. */
int descriptor_named(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    // Only this process's own number is matched; another process's /proc/PID/fd names are handled
    // as ordinary paths.
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                       std::string("/proc/thread-self/fd/"), own})
        if (starts_with(path, prefix.c_str())) return parse_descriptor(path.substr(prefix.size()));
    return -1;
}

// Reads errno as the last failed call left it, so it must run before any cleanup that could change
// it.
std::string reason(const std::string& what) { return what + ": " + std::strerror(errno); }

int connect_unix_socket(const std::string& path, std::string* error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name must leave room for its closing zero byte, so one that exactly fills sun_path is
    // refused rather than cut short.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        *error = reason("cannot connect to the socket " + path);
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = above_standard_descriptors(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // When no socket was made, connect is skipped and errno still tells why. The message is built
    // before close, which could overwrite errno.
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *error = reason("cannot connect to the socket " + path);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int above_standard_descriptors(int fd) {
    if (fd < 0 || fd > 2) return fd;
    // F_DUPFD_CLOEXEC with 3 picks the lowest free descriptor from 3 up. The old one is closed
    // even when this fails, so the caller has nothing to release on -1, and errno is kept across
    // the close for its message.
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int e = errno;
    ::close(fd);
    errno = e;
    return moved;
}

std::string folder_of(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "a/b.gif" gives "a"; "/b.gif" has its slash at 0 and gives "/", where the substring would be
    // empty.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string folder_for_messages(const std::string& path) {
    std::string folder = folder_of(path);
    if (folder != ".") return folder;
    std::vector<char> here(4096);
    // getcwd fails when the current folder has been removed or its name does not fit the buffer.
    if (::getcwd(here.data(), here.size())) return here.data();
    return ". (the current folder, whose name cannot be found)";
}

bool resolve_write_target(const std::string& path, WriteTarget* target, std::string* error) {
    *target = WriteTarget{};
    std::string name = path;
    // Each turn examines one name and either settles the target or replaces `name` with what a
    // link holds. The descriptor test comes first in each turn, so a user's link to /dev/stdout is
    // recognised once it has been followed.
    for (int hops = 0;; ++hops) {
        int fd = descriptor_named(name);
        if (fd >= 0) {
            target->kind = WriteTargetKind::descriptor;
            target->path = name;
            target->descriptor = fd;
            return true;
        }
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0) {
            // This also catches a link whose target does not exist: `name` is by then the target,
            // so the new file is made where the link points.
            if (errno == ENOENT) {   /* a missing folder is for the create to report */
                target->kind = WriteTargetKind::new_file;
                target->path = name;
                return true;
            }
            *error = reason("cannot look at " + name);
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            if (hops == max_link_hops) {
                errno = ELOOP;
                *error = reason("cannot follow " + path);
                return false;
            }
            /* Other links in /proc stand for open files, not names: open them. */
            if (starts_with(name, "/proc/")) {
                // `mode` stays 0 here, so open_in_place() takes its ordinary open rather than the
                // socket route.
                target->kind = WriteTargetKind::in_place;
                target->path = name;
                return true;
            }
            // Some file systems report size 0 for a link, hence the 255 to fall back on. readlink
            // adds no closing zero byte, so the string below is built from the returned length.
            std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
            ssize_t n = ::readlink(name.c_str(), text.data(), text.size() - 1);
            if (n < 0) {
                *error = reason("cannot read the link " + name);
                return false;
            }
            std::string link(text.data(), static_cast<std::size_t>(n));
            std::string folder = folder_of(name);
            // A relative link counts from the folder holding it, not from the current one: "out/a"
            // linking to "b" becomes "out/b".
            name = link[0] == '/' || folder == "." ? link : folder + "/" + link;
            continue;
        }
        target->path = name;
        target->mode = st.st_mode;
        if (S_ISREG(st.st_mode)) {
            target->kind = WriteTargetKind::regular_file;
            target->owner = st.st_uid;
            target->group = st.st_gid;
            return true;
        }
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
            target->kind = WriteTargetKind::in_place;
            return true;
        }
        if (S_ISDIR(st.st_mode)) {
            // No call failed here; errno is set so that reason() words the message. After this
            // test only a block device is left for the else branch.
            errno = EISDIR;
            *error = reason("cannot write " + name);
        } else {
            *error = "cannot write " + name + ": it is a block device, which is never written";
        }
        return false;
    }
}

bool check_replaceable(const WriteTarget& target, std::string* error) {
    /* What fopen("wb") would have needed, minus the truncation. */
    int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = reason("cannot write " + target.path + " in the folder " + folder_for_messages(target.path));
        return false;
    }
    ::close(fd);
    /* In a sticky folder the rename over another user's file would fail
       after all the work; say so now. */
    struct stat folder;
    uid_t me = ::geteuid();
    // For example, user 1000 replacing user 1001's file in a sticky folder owned by root is
    // refused. target.owner must come from resolve_write_target(), which fills it for regular
    // files only. If the folder cannot be examined, this check is passed over.
    if (::stat(folder_of(target.path).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) && me != 0 &&
        me != target.owner && me != folder.st_uid) {
        *error = "cannot replace " + target.path + " in the folder " + folder_for_messages(target.path) +
                 ": it belongs to another user and the folder is sticky, so only its owner may replace it";
        return false;
    }
    return true;
}

bool check_creatable_beside(const WriteTarget& target, std::string* error) {
    const std::string folder = folder_of(target.path);
    struct stat st;
    // A removed folder that is still current can be examined as "." but has no links left.
    // Otherwise faccessat is asked with AT_EACCESS, because a plain access check uses the real ids
    // while file creation uses the effective ones.
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_nlink == 0)
        errno = ENOENT;   /* what creating a file there would meet */
    else if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return true;
    *error = cannot_create_beside(target, std::strerror(errno));
    return false;
}

std::string cannot_create_beside(const WriteTarget& target, const std::string& reason) {
    return std::string(target.kind == WriteTargetKind::regular_file ? "cannot create the new " : "cannot create ") +
           target.path + " in the folder " + folder_for_messages(target.path) + ": " + reason;
}

int open_in_place(const WriteTarget& target, std::string* error) {
    if (target.kind == WriteTargetKind::descriptor) {
        // F_GETFL fails when the number names no open descriptor, which catches a name such as
        // /dev/fd/9 with nothing behind it.
        int flags = ::fcntl(target.descriptor, F_GETFL);
        if (flags < 0) {
            *error = reason("cannot write " + target.path + " (descriptor " + std::to_string(target.descriptor) + ")");
            return -1;
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            *error = "cannot write " + target.path + ": descriptor " + std::to_string(target.descriptor) +
                     " is open for reading only";
            return -1;
        }
        // The copy lets the caller close what it gets without closing the original. Both share one
        // file offset and status flags.
        int fd = ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 3);
        if (fd < 0) *error = reason("cannot write " + target.path);
        return fd;
    }
    // A socket's name cannot be opened with open(); it has to be connected to.
    if (S_ISSOCK(target.mode)) return connect_unix_socket(target.path, error);
    /* Without O_NONBLOCK, opening a FIFO waits for a reader forever. */
    int fd = above_standard_descriptors(::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd < 0) {
        // ENXIO is how a non-blocking, write-only open reports a FIFO without a reader. Other
        // files can give it too, hence the type test.
        if (errno == ENXIO && S_ISFIFO(target.mode))
            *error = "cannot write the FIFO " + target.path + ": no process is reading it";
        else
            *error = reason("cannot write " + target.path);
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    // The flag was wanted for the open alone. Left on, a write to a full FIFO would fail with
    // EAGAIN instead of waiting for the reader.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}
