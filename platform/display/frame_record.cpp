/* frame_record.cpp - the presented frames as numbered PCX pictures, or a GIF. */
#include "display/frame_record.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/snapshot.h"
#include "machine/display_memory.h"
#include "machine/vga.h"
#include "process/settings.h"

namespace {

// Concerns folders alone; whether a GIF is under way is asked of gif_record_active().
// frame_record_start() ends both kinds before it begins one, so they do not run together.
std::string record_folder;   /* empty: not recording */
int frames_written = 0;

}  // namespace

bool frame_record_start(const std::string& folder, std::string* error, GifAspect aspect) {
    // The old recording ends before the new target is tried, so a failure below leaves recording
    // off.
    record_folder.clear();
    frames_written = 0;
    gif_record_abandon();
    if (record_names_a_gif(folder)) return gif_record_start(folder, aspect, error);
    if (folder.empty()) {
        *error = "no folder named";
        return false;
    }
    // An existing name is accepted here, but it may be a plain file, which the stat below turns
    // down.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        *error = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = folder + " is not a folder";
        return false;
    }
    // Set last, since a non-empty folder name is what switches picture recording on.
    record_folder = folder;
    return true;
}

void frame_record_written(std::int32_t now) {
    if (gif_record_active()) {
        VgaDacSnapshot dac;
        vga_dac_snapshot(&dac);
        gif_record_frame(pc_display_memory, dac.entries, now);
        return;
    }
    if (record_folder.empty()) return;
    char name[32];
    // Six digits is a minimum width: the first name ends in 000001, and the millionth simply has
    // seven digits.
    std::snprintf(name, sizeof name, "/frame-%06d.pcx", frames_written + 1);
    const std::string path = record_folder + name;
    std::string error;
    if (!write_display_snapshot(path, &error)) {
        std::fprintf(stderr, "%s: QUORVEL_RECORD: frame not written: %s; recording stopped\n",
                     host_program_name(), error.c_str());
        // Clearing the folder makes later calls return early, so the message appears once.
        record_folder.clear();
        return;
    }
    ++frames_written;
}

bool frame_record_finish(std::int32_t now, std::string* error) {
    record_folder.clear();
    if (!gif_record_active()) return true;
    // Copied before the GIF ends, because frame_record_count() reads frames_written once no GIF is
    // active.
    frames_written = gif_record_frame_count();
    return gif_record_finish(now, error);
}

void frame_record_stop() {
    record_folder.clear();
    if (gif_record_active()) frames_written = gif_record_frame_count();
    gif_record_abandon();
}

int frame_record_count() { return gif_record_active() ? gif_record_frame_count() : frames_written; }

bool frame_record_active() { return gif_record_active() || !record_folder.empty(); }
