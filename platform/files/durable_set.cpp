/* durable_set.cpp - temporaries first, old files kept under second names
   until every rename has succeeded, the old set put back on any failure. */
#include "files/durable_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "files/durable_file.h"
#include "process/quit.h"
#include "process/quit_signals.h"
#include "files/write_target.h"

namespace {

constexpr int max_files = 4;
constexpr int max_new_folders = 64;
constexpr std::size_t max_path = 4096;

/* What a signal handler needs to undo the set, kept where it can read it
   without allocating or locking.  Each member's names are filled in before
   its step says they are there; each step is recorded before the system
   call it stands for, so a handler that runs just after the call finds it
   recorded, and every undo is harmless when the call had not happened. */
enum Step : int {
    unused = 0,
    written,       /* its temporary is on disk; the name not yet touched */
    keeping_old,   /* the old file is being given its second name */
    replacing,     /* the temporary is being renamed over the name */
};
struct Member {
    std::atomic<int> step{unused};
    bool had_old = false;    /* a regular file was there, so `second` holds it */
    char target[max_path];   /* the name replaced, links followed */
    char second[max_path];   /* the old file's second name */
};
Member members[max_files];

enum Phase : int { idle = 0, replacing_set, replaced };
std::atomic<int> phase{idle};

/* The folders this call made, as prefixes of one path, outermost first. */
char new_folder_path[max_path];
std::size_t new_folder_ends[max_new_folders];
std::atomic<int> new_folders{0};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the set's state");

bool (*step_hook)(int) = nullptr;
int steps_taken = 0;

/* After each step: a test's injected failure, or a quit request. */
bool carry_on(const std::string& what, std::string* error) {
    if (step_hook && !step_hook(steps_taken++)) {
        *error = what + ": failed (injected by a test)";
        return false;
    }
    if (quit_requested()) {
        *error = "interrupted";
        return false;
    }
    return true;
}

bool copy_path(char* to, const std::string& from) {
    if (from.size() >= max_path) return false;
    std::memcpy(to, from.c_str(), from.size() + 1);
    return true;
}

std::string reason(const std::string& what) { return what + ": " + std::strerror(errno); }

/* Removes the new folders, innermost first; only empty ones go. */
void remove_new_folders() {
    char path[max_path];
    for (int i = new_folders.load(); i-- > 0;) {
        std::size_t end = new_folder_ends[i];
        std::memcpy(path, new_folder_path, end);
        path[end] = '\0';
        ::rmdir(path);
    }
    new_folders.store(0);
}

/* Why the last old file that could not be put back stayed aside. */
int stuck_errno = 0;

/* Undoes every step recorded, once the temporaries are gone (the folders
   must be empty to go): async-signal-safe.  Returns the index of a member
   whose old file could not be put back (it stays under its second name),
   or -1. */
int put_old_set_back() {
    int stuck = -1;
    for (int i = max_files; i-- > 0;) {
        Member& m = members[i];
        int step = m.step.load();
        if (m.had_old && step >= keeping_old) {
            /* Over the new file, or over the old one itself (a hard link of
               the same file, which rename leaves alone); either way the
               name then holds the old file. */
            if (::rename(m.second, m.target) == 0 || errno == ENOENT) {
                ::unlink(m.second);
            } else {
                stuck = i;
                stuck_errno = errno;
            }
        } else if (!m.had_old && step >= replacing) {
            ::unlink(m.target);
        }
        m.step.store(unused);
    }
    remove_new_folders();
    phase.store(idle);
    return stuck;
}

void forget_second_names() {
    for (Member& m : members) {
        if (m.had_old && m.step.load() >= keeping_old) ::unlink(m.second);
        m.step.store(unused);
    }
    new_folders.store(0);
    phase.store(idle);
}

/* A name beside `target` that nothing has: "NAME.old-XXXXXX". */
std::string second_name_for(const std::string& target, unsigned attempt) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long x = static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(::getpid()) << 20) ^ (attempt * 0x9E3779B97F4A7C15ULL);
    std::string name = target + ".old-";
    for (int i = 0; i < 6; ++i) {
        name += letters[x % 62];
        x = x / 62 + (x << 7);
    }
    return name;
}

/* Gives the old file at member i's target its second name: a hard link,
   else (a file system without them) a rename. */
bool keep_old(int i, std::string* error) {
    Member& m = members[i];
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        if (!copy_path(m.second, second_name_for(m.target, attempt))) {
            errno = ENAMETOOLONG;
            *error = reason(std::string("cannot keep the old ") + m.target);
            return false;
        }
        m.step.store(keeping_old);
        if (::link(m.target, m.second) == 0) return true;
        if (errno == EEXIST) continue;
        if (::rename(m.target, m.second) == 0) return true;
        if (errno == EEXIST) continue;
        *error = reason(std::string("cannot keep the old ") + m.target + " aside while the set is replaced");
        return false;
    }
    errno = EEXIST;
    *error = reason(std::string("cannot find a free name beside ") + m.target);
    return false;
}

/* Makes `folder` and any missing parent, each recorded as new. */
bool make_folder(const std::string& folder, std::string* error) {
    if (!copy_path(new_folder_path, folder)) {
        errno = ENAMETOOLONG;
        *error = reason(folder);
        return false;
    }
    for (std::size_t end = 1; end <= folder.size(); ++end) {
        if (end < folder.size() && folder[end] != '/') continue;
        if (folder[end - 1] == '/') continue;
        std::string prefix = folder.substr(0, end);
        struct stat st;
        if (::stat(prefix.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            *error = prefix + ": exists and is not a folder; name a folder, or a name that does not exist yet";
            return false;
        }
        if (errno != ENOENT) {
            *error = reason("cannot look at the folder " + prefix);
            return false;
        }
        if (::lstat(prefix.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            std::vector<char> text(max_path);
            ssize_t n = ::readlink(prefix.c_str(), text.data(), text.size() - 1);
            std::string link = n > 0 ? std::string(text.data(), static_cast<std::size_t>(n)) : "?";
            *error = prefix + ": is a symbolic link to " + link +
                     ", which does not exist; create that folder first, or name another";
            return false;
        }
        if (new_folders.load() == max_new_folders) {
            *error = "cannot create " + folder + ": more than " + std::to_string(max_new_folders) +
                     " new folders in one name";
            return false;
        }
        if (::mkdir(prefix.c_str(), 0777) != 0) {
            if (errno == EEXIST) continue;   /* made by someone else just now: not ours to remove */
            *error = reason("cannot create the folder " + prefix);
            return false;
        }
        /* Recorded only once made, so a failure never removes a folder
           someone else made. */
        new_folder_ends[new_folders.load()] = end;
        new_folders.fetch_add(1);
        if (!carry_on("creating the folder " + prefix, error)) return false;
    }
    return true;
}

/* The end of a failure's message.  `outermost_new` is the first folder
   made for the set, empty when there was none. */
std::string what_the_folder_holds(const std::string& folder, const std::string& outermost_new) {
    if (!outermost_new.empty()) return "; nothing was written, and " + outermost_new + ", made for it, was removed again";
    return "; nothing in " + folder + " was changed";
}

}  // namespace

bool write_durable_set(const std::string& folder, const DurableSetFile* files, int count, DurableSetNameRule rule,
                       std::string* error) {
    if (count < 0 || count > max_files) {
        *error = "a set has at most " + std::to_string(max_files) + " files";
        return false;
    }
    steps_taken = 0;
    at_fatal_signal(restore_durable_set_now);   /* before the first step: a no-op once registered */
    phase.store(replacing_set);
    std::string where = folder.empty() ? "." : folder;
    while (where.size() > 1 && where.back() == '/') where.pop_back();

    DurableFile outputs[max_files];
    bool ok = make_folder(where, error);
    bool folder_refused = !ok && new_folders.load() == 0;   /* nothing made or written: nothing to say of it */
    std::string outermost_new = new_folders.load() > 0 ? where.substr(0, new_folder_ends[0]) : "";
    for (int i = 0; ok && i < count; ++i) {
        std::string given = where + "/" + files[i].name;
        std::string path = rule ? rule(given) : given;
        ok = durable_file_create(&outputs[i], path, error) &&
             durable_file_write(&outputs[i], files[i].data, files[i].size, error) &&
             durable_file_finish(&outputs[i], error);
        if (!ok) {
            *error = path + ": " + *error;
            break;
        }
        Member& m = members[i];
        struct stat st;
        m.had_old = !outputs[i].in_place && ::lstat(outputs[i].target.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (!copy_path(m.target, outputs[i].target.path)) {
            errno = ENAMETOOLONG;
            *error = reason(path);
            ok = false;
            break;
        }
        m.step.store(written);
        ok = carry_on("writing " + path, error);
    }
    for (int i = 0; ok && i < count; ++i) {
        if (!members[i].had_old) continue;
        ok = keep_old(i, error) && carry_on(std::string("keeping the old ") + members[i].target, error);
    }
    for (int i = 0; ok && i < count; ++i) {
        if (outputs[i].in_place) continue;
        members[i].step.store(replacing);
        ok = durable_file_commit(&outputs[i], error);
        if (!ok) *error = outputs[i].final_path + ": " + *error;
        ok = ok && carry_on("replacing " + outputs[i].final_path, error);
    }
    if (!ok) {
        for (DurableFile& out : outputs) durable_file_abandon(&out);
        int stuck = put_old_set_back();
        if (*error == "interrupted") *error = "interrupted before " + where + " was written";
        if (stuck >= 0) {
            *error += std::string("; and the old ") + members[stuck].target + " could not be put back (" +
                      std::strerror(stuck_errno) + "): it is kept as " + members[stuck].second;
        } else if (!folder_refused) {
            *error += what_the_folder_holds(where, outermost_new);
        }
        return false;
    }
    /* In place files (devices, FIFOs) are only closed here. */
    for (int i = 0; i < count; ++i)
        if (outputs[i].in_place && !durable_file_commit(&outputs[i], error)) {
            *error = outputs[i].final_path + ": " + *error;
            ok = false;
        }
    phase.store(replaced);
    forget_second_names();
    return ok;
}

void restore_durable_set_now() {
    int now = phase.load();
    if (now == replacing_set) {
        remove_durable_temporaries_now();
        put_old_set_back();
    } else if (now == replaced) {
        forget_second_names();
    }
}

void durable_set_step_hook_for_tests(bool (*hook)(int step)) {
    step_hook = hook;
    steps_taken = 0;
}
