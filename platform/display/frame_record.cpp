/* frame_record.cpp - numbered PCX pictures of the presented frames. */
#include "display/frame_record.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "process/settings.h"
#include "display/snapshot.h"

namespace {

std::string record_folder;   /* empty: not recording */
int frames_written = 0;

}  // namespace

bool frame_record_start(const std::string& folder, std::string* error) {
    record_folder.clear();
    frames_written = 0;
    if (folder.empty()) {
        *error = "no folder named";
        return false;
    }
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        *error = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = folder + " is not a folder";
        return false;
    }
    record_folder = folder;
    return true;
}

void frame_record_written() {
    if (record_folder.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.pcx", frames_written + 1);
    const std::string path = record_folder + name;
    std::string error;
    if (!write_display_snapshot(path, &error)) {
        std::fprintf(stderr, "%s: QUORVEL_RECORD: frame not written: %s; recording stopped\n",
                     host_program_name(), error.c_str());
        record_folder.clear();
        return;
    }
    ++frames_written;
}

void frame_record_stop() { record_folder.clear(); }

int frame_record_count() { return frames_written; }
