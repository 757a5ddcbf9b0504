/* durable_file.cpp - write to a temporary, sync, rename over the target;
   or straight to a device, FIFO, socket or descriptor. */
#include "files/durable_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "files/write_target.h"
#include "process/quit_signals.h"
#include "process/write_all.h"

namespace {

/* The temporaries under way, where a signal handler can find them without
   allocating or locking: a slot is claimed (1), filled, then listed (2). */
struct PendingTemporary {
    std::atomic<int> state{0};
    char path[4096];
};
constexpr int max_pending = 4;
PendingTemporary pending[max_pending];
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the list");

int list_temporary(const std::string& path) {
    if (path.size() >= sizeof pending[0].path) return -1;
    for (int i = 0; i < max_pending; ++i) {
        int free_slot = 0;
        if (!pending[i].state.compare_exchange_strong(free_slot, 1)) continue;
        std::memcpy(pending[i].path, path.c_str(), path.size() + 1);
        pending[i].state.store(2);
        return i;
    }
    return -1;   /* more at once than expected: this one is not listed */
}

void unlist_temporary(DurableFile* file) {
    if (file->pending_slot >= 0) pending[file->pending_slot].state.store(0);
    file->pending_slot = -1;
}

bool fail(DurableFile* file, std::string* error, const std::string& what) {
    *error = what + ": " + std::strerror(errno);
    durable_file_abandon(file);
    return false;
}

/* The new file gets what the old one had; a chown clears the set-id bits,
   so the mode comes after it.  Owner and group are best effort: only root
   may give a file away, and only to a group the process is in. */
void copy_attributes(int fd, const WriteTarget& target) {
    if (target.kind != WriteTargetKind::regular_file) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);   /* what a plain fopen("wb") would have made */
        return;
    }
    if (target.owner != ::geteuid() || target.group != ::getegid()) {
        if (::fchown(fd, target.owner, target.group) != 0) {
            [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), target.group);
        }
    }
    ::fchmod(fd, target.mode & 07777);
}

/* Writing to a pipe whose reader left raises SIGPIPE, which would end the
   program; blocked here, the write fails with EPIPE instead and the signal
   it raised is taken off again. */
bool write_all_without_sigpipe(int fd, const char* p, std::size_t size) {
    sigset_t pipe_only, saved, pending;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &saved);
    sigpending(&pending);
    bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    bool ok = write_all(fd, p, size);
    int e = errno;
    if (!ok && e == EPIPE && !was_pending) {
        timespec now{0, 0};
        while (sigtimedwait(&pipe_only, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    errno = e;
    return ok;
}

}  // namespace

bool durable_file_open(DurableFile* file, const std::string& final_path, std::string* error) {
    unlist_temporary(file);   /* a record used before gives its slot back */
    *file = DurableFile{};
    file->final_path = final_path;
    WriteTarget& target = file->target;
    if (!resolve_write_target(final_path, &target, error)) return false;
    if (target.kind == WriteTargetKind::descriptor || target.kind == WriteTargetKind::in_place) {
        file->fd = open_in_place(target, error);
        file->in_place = file->fd >= 0;
        return file->in_place;
    }
    if (target.kind == WriteTargetKind::regular_file && !check_replaceable(target, error)) return false;
    if (!check_creatable_beside(target, error)) return false;
    file->ready = true;
    return true;
}

bool durable_file_start(DurableFile* file, std::string* error) {
    if (file->in_place || file->fd >= 0 || !file->temp_path.empty()) return true;
    if (!file->ready) {
        *error = "cannot write " + file->final_path + ": it was never opened";
        return false;
    }
    const WriteTarget& target = file->target;
    /* Listed before the temporary exists, so a fatal signal from here on
       finds the cleanup registered. */
    at_fatal_signal(remove_durable_temporaries_now);
    std::string tmpl = target.path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    /* mkstemp creates the file exclusively (O_EXCL), mode 0600. */
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        *error = cannot_create_beside(target, std::strerror(errno));
        return false;
    }
    file->temp_path = name.data();
    file->pending_slot = list_temporary(file->temp_path);
    file->fd = above_standard_descriptors(fd);
    if (file->fd < 0) return fail(file, error, "cannot write " + file->temp_path);
    copy_attributes(file->fd, target);
    return true;
}

bool durable_file_create(DurableFile* file, const std::string& final_path, std::string* error) {
    return durable_file_open(file, final_path, error) && durable_file_start(file, error);
}

bool durable_file_write(DurableFile* file, const void* data, std::size_t size, std::string* error) {
    const char* p = static_cast<const char*>(data);
    if (file->in_place) {
        if (!write_all_without_sigpipe(file->fd, p, size)) return fail(file, error, "writing " + file->target.path);
        return true;
    }
    if (!write_all(file->fd, p, size)) return fail(file, error, "writing " + file->temp_path);
    return true;
}

bool durable_file_finish(DurableFile* file, std::string* error) {
    if (file->in_place || file->fd < 0) return true;
    if (::fsync(file->fd) != 0) return fail(file, error, "syncing " + file->temp_path);
    int fd = file->fd;
    file->fd = -1;
    if (::close(fd) != 0) return fail(file, error, "closing " + file->temp_path);
    return true;
}

bool durable_file_commit(DurableFile* file, std::string* error) {
    if (file->in_place) {
        int fd = file->fd;
        file->fd = -1;
        if (::close(fd) != 0) return fail(file, error, "closing " + file->target.path);
        return true;
    }
    if (!durable_file_finish(file, error)) return false;
    if (::rename(file->temp_path.c_str(), file->target.path.c_str()) != 0)
        return fail(file, error, "renaming " + file->temp_path + " to " + file->target.path);
    /* A signal before the unlisting removes a name that no longer exists. */
    unlist_temporary(file);
    file->temp_path.clear();
    /* The rename is durable only once the folder itself is on disk. */
    int dir = ::open(folder_of(file->target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    unlist_temporary(file);
}

void remove_durable_temporaries_now() {
    for (PendingTemporary& p : pending)
        if (p.state.load() == 2) ::unlink(p.path);
}

bool write_file_durably(const std::string& path, const void* data, std::size_t size, std::string* error) {
    DurableFile file;
    return durable_file_create(&file, path, error) && durable_file_write(&file, data, size, error) &&
           durable_file_commit(&file, error);
}
