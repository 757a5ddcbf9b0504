/* files.cpp - regular-file opening and DOS-style case-insensitive names. */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/pc.h"

std::FILE* open_regular_file(const char* path) {
    /* O_NONBLOCK so that opening a FIFO cannot wait for a writer. */
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        int e = errno;
        ::close(fd);
        errno = e;
    }
    return f;
}

const char* open_failure_reason(int error) {
    return error == EINVAL ? "not a regular file" : std::strerror(error);
}

std::string pc_dos_resolve_name(const char* path) {
    struct stat st;
    if (::lstat(path, &st) == 0) return path;
    std::string whole(path);
    std::string::size_type slash = whole.rfind('/');
    std::string folder = slash == std::string::npos ? "." : whole.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    if (name.empty()) return whole;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return whole;
    std::string found;
    /* Several names may match ignoring case; take the smallest so the
       choice does not depend on the order the folder lists them. */
    while (struct dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0 && (found.empty() || found > entry->d_name))
            found = entry->d_name;
    }
    ::closedir(dir);
    if (found.empty()) return whole;
    return slash == std::string::npos ? found : whole.substr(0, slash + 1) + found;
}

std::FILE* pc_dos_open_read(const char* path) {
    return open_regular_file(pc_dos_resolve_name(path).c_str());
}
