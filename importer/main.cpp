/* main.cpp - quorvel-import PHOTO [FOLDER]: a photo made ready for the demo.

   A 320 x 200, 256-colour PCX the demo can show as it is keeps its pixels
   and palette (is_demo_picture); only its heights and its table are made.
   Everything is read, checked and computed before anything is written, so a
   bad photo or height picture leaves the folder as it was.  On a terminal,
   imports that take longer than a moment say what they are doing on one
   line of standard error; every import that succeeds ends with one line
   there saying what was written, unless --quiet.  SIGINT, SIGTERM and SIGHUP stop the import at its next
   step, the folder as it was. */
#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <vector>
#include <unistd.h>

#include "demo/demo_files.h"
#include "demo/version.h"
#include "machine/mode13.h"
#include "importer/import.h"
#include "importer/import_options.h"
#include "process/program.h"
#include "process/quit.h"
#include "process/quit_signals.h"
#include "process/settings.h"
#include "toolkit/thread_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point started;
std::string photo_name;
bool line_shown = false;
bool quiet = false;
const bool on_terminal = isatty(STDERR_FILENO) == 1;

double seconds() { return std::chrono::duration<double>(Clock::now() - started).count(); }

/* On a terminal the line is rewritten at each step once the import has
   taken a moment; elsewhere, and with --quiet, it is never shown. */
void show_step(const char* step) {
    quit_signals_note_progress();
    if (quiet || !on_terminal || seconds() < 0.3) return;
    std::fprintf(stderr, "\rquorvel-import: %s: %s...\033[K", photo_name.c_str(), step);
    line_shown = true;
}

void refuse(const std::string& path, const std::string& reason) {
    if (line_shown) std::fputc('\n', stderr);
    std::fprintf(stderr, "quorvel-import: %s: %s; nothing written\n", path.c_str(), reason.c_str());
}

bool read(const std::string& path, std::vector<std::uint8_t>* bytes) {
    std::string error;
    if (read_photo_file(path, bytes, &error)) return true;
    refuse(path, error);
    return false;
}

/* Read only as large as the fit needs. */
bool decode(const std::string& path, const std::vector<std::uint8_t>& bytes, FitMode fit, Photo* photo) {
    std::string error;
    if (decode_photo(bytes.data(), bytes.size(), photo, &error, photo_max_pixels, fit)) return true;
    refuse(path, error);
    return false;
}

bool load(const std::string& path, FitMode fit, Photo* photo) {
    std::vector<std::uint8_t> bytes;
    return read(path, &bytes) && decode(path, bytes, fit, photo);
}

/* A quit signal came: nothing was written. */
bool interrupted() {
    if (!quit_requested()) return false;
    if (line_shown) std::fputc('\n', stderr);
    std::fprintf(stderr, "quorvel-import: %s; nothing written\n", quit_reason_text(quit_reason()));
    return true;
}

/* The import itself; its status. */
int import_command(int argc, char** argv) {
    started = Clock::now();
    ImportCommand command;
    std::string error;
    if (!parse_import_command(argc, argv, &command, &error)) {
        std::fprintf(stderr, "quorvel-import: %s\n", error.c_str());
        return 2;
    }
    if (command.help) {
        std::fputs(import_usage(), stdout);
        return 0;
    }
    if (command.version) {
        std::printf("quorvel-import %s\n", quorvel_version);
        return 0;
    }
    /* QUORVEL_THREADS chooses the threads when --threads does not. */
    int threads_setting = 0;
    if (!thread_setting_from_environment(&threads_setting, &error)) {
        std::fprintf(stderr, "quorvel-import: %s\n", error.c_str());
        return 2;
    }
    thread_pool_use_size(threads_setting);
    photo_name = command.photo;
    quiet = command.quiet;
    show_step("reading");
    std::vector<std::uint8_t> bytes;
    if (!read(command.photo, &bytes)) return 1;
    const bool kept = is_demo_picture(bytes);
    if (kept && command.settings.dither) {
        refuse(command.photo, "a 320 x 200, 256-colour PCX keeps its own pixels and palette, so --dither does "
                              "not apply to it (leave it out)");
        return 2;
    }
    Photo photo, height;
    if (kept) {
        photo.file_width = mode13_width;   /* for the closing line */
        photo.file_height = mode13_height;
    } else {
        if (!decode(command.photo, bytes, command.settings.fit, &photo)) return 1;
        std::vector<std::uint8_t>().swap(bytes);   /* only the pixels are needed from here on */
    }
    if (!command.height.empty() && !load(command.height, command.settings.fit, &height)) return 1;
    if (interrupted()) return 1;

    ImportResult result;
    const Photo* height_photo = command.height.empty() ? nullptr : &height;
    try {
        if (kept)
            import_demo_picture(bytes, height_photo, command.settings, &result, show_step);
        else
            import_photo_freeing_pixels(&photo, height_photo, command.settings, &result, show_step);
    } catch (const std::bad_alloc&) {
        if (line_shown) std::fputc('\n', stderr);
        std::fprintf(stderr, "quorvel-import: %s: not enough memory for a %d x %d picture; nothing written\n",
                     command.photo.c_str(), photo.file_width, photo.file_height);
        return 1;
    }
    if (interrupted()) return 1;
    show_step("writing");
    if (!write_import_folder(command.folder, result, &error)) {
        if (line_shown) std::fputc('\n', stderr);
        std::fprintf(stderr, "quorvel-import: %s\n", error.c_str());
        return 1;
    }
    if (!quiet)
        std::fprintf(stderr, "%squorvel-import: %s (%d x %d%s) -> %s/: %s, %s, %s in %.1f s%s\n",
                     line_shown ? "\r" : "", command.photo.c_str(), photo.file_width, photo.file_height,
                     kept ? ", its pixels and palette kept" : "",
                     command.folder.c_str(), colour_picture_name, height_picture_name, shade_table_name, seconds(),
                     line_shown ? "\033[K" : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!start_program("quorvel-import")) return 1;
    return end_program(import_command(argc, argv));
}
