/* durable_file.cpp - write to a temporary, sync, rename over the target. */
#include "platform/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Replaces a file's content through a temporary beside it, with a DurableFile carrying the
// descriptor and both names from step to step. The order is create, any number of writes, then
// commit; a step that fails after creation goes through fail, which abandons the temporary. An fd
// of -1 and an empty temp_path mean there is nothing left to close or remove.
std::string folder_of(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool fail(DurableFile* file, std::string* error, const std::string& what) {
    *error = what + ": " + std::strerror(errno);
    // Comes after the message is built, since close and unlink may change errno.
    durable_file_abandon(file);
    return false;
}

}  // namespace

bool durable_file_create(DurableFile* file, const std::string& final_path, std::string* error) {
    file->final_path = final_path;
    // The temporary sits in the target's folder because rename cannot cross file systems.
    std::string tmpl = final_path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    /* mkstemp creates the file exclusively (O_EXCL), mode 0600; widen it to
       what a plain fopen("wb") would have made. */
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        *error = tmpl + ": " + std::strerror(errno);
        file->temp_path.clear();
        return false;
    }
    // The umask can only be read by setting it, so it is put back at once; a mask of 022 gives
    // mode 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file->fd = fd;
    file->temp_path = name.data();
    return true;
}

bool durable_file_write(DurableFile* file, const void* data, std::size_t size, std::string* error) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(file->fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the message.
            if (n == 0) errno = EIO;
            return fail(file, error, "writing " + file->temp_path);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool durable_file_commit(DurableFile* file, std::string* error) {
    // Synced before the rename, or a crash could leave the target's name on data that never
    // reached the disk.
    if (::fsync(file->fd) != 0) return fail(file, error, "syncing " + file->temp_path);
    int fd = file->fd;
    // Cleared before the result of close is known, so that abandoning after a failed close does
    // not close the same number twice.
    file->fd = -1;
    if (::close(fd) != 0) return fail(file, error, "closing " + file->temp_path);
    if (::rename(file->temp_path.c_str(), file->final_path.c_str()) != 0)
        return fail(file, error, "renaming " + file->temp_path + " to " + file->final_path);
    // The temporary's name is gone now; emptying it keeps a later durable_file_abandon from
    // unlinking anything.
    file->temp_path.clear();
    /* The rename is durable only once the folder itself is on disk. */
    int dir = ::open(folder_of(file->final_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void durable_file_abandon(DurableFile* file) {
    if (file->fd >= 0) {
        ::close(file->fd);
        file->fd = -1;
    }
    if (!file->temp_path.empty()) {
        ::unlink(file->temp_path.c_str());
        file->temp_path.clear();
    }
}

// The chain stops at the first failure, and that step has already cleaned up, so no abandon is
// needed here.
bool write_file_durably(const std::string& path, const void* data, std::size_t size, std::string* error) {
    DurableFile file;
    return durable_file_create(&file, path, error) && durable_file_write(&file, data, size, error) &&
           durable_file_commit(&file, error);
}
