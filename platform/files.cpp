/* files.cpp - regular-file opening and DOS-style case-insensitive names. */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/settings.h"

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
    std::string whole(path);
    std::string::size_type slash = whole.rfind('/');
    std::string folder = slash == std::string::npos ? "." : whole.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    if (name.empty()) return whole;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return whole;
    /* Several names may match ignoring case ("FOG.TBL" beside "fog.tbl").
       Every caller must pick the same one whichever spelling it asks for,
       or the generator would write one and the demo read the other: the
       smallest in byte order, which does not depend on how the folder
       lists them. */
    std::vector<std::string> matches;
    while (struct dirent* entry = ::readdir(dir))
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) matches.push_back(entry->d_name);
    ::closedir(dir);
    if (matches.empty()) return whole;
    std::sort(matches.begin(), matches.end());
    std::string chosen = slash == std::string::npos ? matches[0] : whole.substr(0, slash + 1) + matches[0];
    if (matches.size() > 1) {
        /* Said once per name, though a run may look a name up more than once. */
        static std::set<std::string> reported;
        if (reported.insert(chosen).second) {
            std::string all;
            for (const std::string& m : matches) all += (all.empty() ? "" : ", ") + m;
            std::fprintf(stderr, "%s: %s names %zu files that differ only by case (%s); using %s\n",
                         host_program_name(), whole.c_str(), matches.size(), all.c_str(), chosen.c_str());
        }
    }
    return chosen;
}

std::FILE* pc_dos_open_read(const char* path) {
    return open_regular_file(pc_dos_resolve_name(path).c_str());
}
