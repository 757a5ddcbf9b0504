/* files.cpp - regular-file opening and DOS-style case-insensitive names. */
#include "files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "process/settings.h"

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

namespace {

bool entry_exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string spelled(std::string name, int (*change)(int)) {
    for (char& c : name) c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return name;
}

/* Said once per folder, though a run may look up several names in it. */
void say_folder_unlisted(const std::string& folder, int error) {
    static std::set<std::string> reported;
    if (!reported.insert(folder).second) return;
    std::string which = folder == "." ? "the current folder" : "the folder " + folder;
    std::fprintf(stderr, "%s: %s cannot be listed (%s); its files are looked for by their exact names only\n",
                 host_program_name(), which.c_str(), std::strerror(error));
}

}  // namespace

std::string dos_name_by_spellings(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    std::string head = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    /* In byte order, so the choice is the one a listing would make among
       these three. */
    std::set<std::string> spellings = {name, spelled(name, ::toupper), spelled(name, ::tolower)};
    for (const std::string& s : spellings)
        if (entry_exists(head + s)) return head + s;
    return path;
}

std::string pc_dos_resolve_name(const char* path) {
    std::string whole(path);
    std::string::size_type slash = whole.rfind('/');
    std::string folder = slash == std::string::npos ? "." : whole.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    if (name.empty()) return whole;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        /* A folder one may enter but not list (mode 0711): the names the
           programs write and read can still be tried one by one. */
        int error = errno;
        if (error == EACCES) {
            say_folder_unlisted(folder, error);
            return dos_name_by_spellings(whole);
        }
        return whole;
    }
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
