/* import_pixels_main.cpp - quorvel-import PHOTO WIDTH HEIGHT [PIXELS] and
   quorvel-import PICTURE.PCX, as the page runs it: a photo the browser has
   decoded, or a PCX the browser cannot decode, made ready for the demo.

   PHOTO is the person's file as chosen; messages name it, and its bytes
   say how the picture is meant to be held (photo_orientation).  WIDTH and
   HEIGHT are the picture's size as the file stores it.  Without PIXELS only
   that size is checked, so the page can refuse a photo by its header
   before the browser decodes it: status 0 and nothing said when it is
   within the bound, and the size to have the browser decode it at written
   into the file decode_size ("W H", as stored: the file's size reduced as
   fit_reduction allows for the fit (--fit, else crop) and the orientation the file
   records, so the page never hands over a full-size photo it does not
   need).  PIXELS is a file of exactly PIXEL_WIDTH * PIXEL_HEIGHT * 4 bytes
   (WIDTH and HEIGHT when those are left out), 8-bit sRGB red, green, blue
   and straight alpha per pixel, rows top to bottom as stored (not yet
   turned upright); it is removed once read, as the page's files live in
   memory.  Messages name the file's size.  From there on it is the native import
   with the settings given (below): the same bound on the picture's size, the
   picture turned upright, transparency over black in linear light, the
   fit, the palette, the pictures and the table, written into the current
   folder as vf2.pcx, vf2bw.pcx and FOG.TBL.  The page has no threads, so
   every step runs on the calling thread; the bytes are those of any number
   of threads.  Status 0 when written (or the size is fine), 1 for a
   picture refused, 2 for a wrong command line; it starts and ends as the
   native programs do (process/program.h), so output it could not write
   fails the run too.

   With one argument, PICTURE.PCX names a PCX file in the current folder,
   decoded here since the browser has no PCX decoder.  A 320 x 200,
   256-colour PCX the demo shows as it is (is_demo_picture) is kept: the
   colour picture is the file itself, the heights come from its own
   brightness and the table is harnex's for it (import_demo_picture).  Any
   other PCX the importer reads (decode_pcx_photo) is imported as a photo
   is, from the orientation on (a PCX records none).  The file stays where
   it is, and is replaced when it is vf2.pcx itself.  The three files go
   into the current folder as above, with the same closing line and the
   same statuses; a file that is not a PCX, or one it cannot read, is
   refused with status 1, saying what the file is.

   Both forms take the settings options of the native command line first
   (--fit MODE, --dither, --relief A, --smooth S, as parse_import_options
   reads them, with its messages); the size check takes --fit for the size
   it writes.  The other options (--height, --threads, --quiet, --help,
   --version) are refused with status 2: the page has no use for them.  A
   photo's import (a PCX imported as a photo too) also writes the fitted
   picture into fitted.rgb (320 x 200 8-bit RGB, ImportResult::fitted),
   which the page keeps for the form below, in the same set as the three
   (all four replaced, or none).

   quorvel-import --heights-only [--relief A] [--smooth S] FITTED remakes
   the height picture alone from FITTED, a fitted.rgb an import wrote
   (remake_heights): vf2bw.pcx is written into the current folder, the
   bytes a whole import with those settings writes, and nothing else;
   FITTED stays.  Status 0 when written, 1 for a FITTED of the wrong size
   or one that cannot be read, 2 for a wrong command line (--fit and
   --dither do not apply to the heights). */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "importer/decoders.h"
#include "demo/demo_files.h"
#include "importer/import.h"
#include "importer/import_options.h"
#include "importer/orientation.h"
#include "importer/relight.h"
#include "files/durable_set.h"
#include "platform/pc.h"
#include "machine/mode13.h"
#include "process/program.h"

namespace {

/* A whole positive number of pixels, nothing around it. */
bool parse_size(const char* text, long* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && *value > 0;
}

/* The whole file into *bytes; `expected` bytes exactly unless it is 0. */
bool read_whole(const char* name, std::size_t expected, std::vector<std::uint8_t>* bytes, std::string* error) {
    std::FILE* f = std::fopen(name, "rb");
    if (!f) {
        *error = std::strerror(errno);
        return false;
    }
    bytes->clear();
    std::uint8_t block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
        if (expected && bytes->size() + got > expected) break;
        if (expected && bytes->capacity() < expected) bytes->reserve(expected);
        bytes->insert(bytes->end(), block, block + got);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        *error = "cannot be read";
        return false;
    }
    if (expected && bytes->size() != expected) {
        *error = (got > 0 ? "more than " + std::to_string(expected) : std::to_string(bytes->size())) +
                 " bytes of pixels where " + std::to_string(expected) + " were expected";
        return false;
    }
    return true;
}

int refuse(const char* name, const std::string& reason) {
    std::fprintf(stderr, "quorvel-import: %s: %s; nothing written\n", name, reason.c_str());
    return 1;
}

/* The fitted picture the page keeps for --heights-only. */
constexpr const char* fitted_picture_name = "fitted.rgb";

int write_result(const char* name, int width, int height, const ImportResult& result, bool keep_fitted = false) {
    std::string error;
    /* The fitted picture belongs to the three it was made with: all four
       are replaced, or none. */
    if (!write_import_folder(".", result, &error, keep_fitted ? fitted_picture_name : nullptr)) {
        std::fprintf(stderr, "quorvel-import: %s\n", error.c_str());
        return 1;
    }
    std::printf("quorvel-import: %s (%d x %d) -> %s, %s, %s\n", name, width, height, colour_picture_name,
                height_picture_name, shade_table_name);
    return 0;
}

/* Writes decode_size for a width x height picture (as stored) meant for
   `fit`, whole or not at all (durable_set.h); status 0, or 1 when the file
   cannot be written. */
int write_decode_size(const char* name, int width, int height, bool swapped, FitMode fit) {
    const int d = fit_reduction(width, height, swapped, fit);
    const std::string size = std::to_string((width + d - 1) / d) + " " + std::to_string((height + d - 1) / d) + "\n";
    const DurableSetFile file{"decode_size", size.data(), size.size()};
    std::string error;
    if (!write_durable_set(".", &file, 1, nullptr, &error)) {
        std::fprintf(stderr, "quorvel-import: %s: %s\n", name, error.c_str());
        return 1;
    }
    return 0;
}

/* The one-name form: a PCX file, kept or imported as a photo. */
int import_pcx(const char* name, const ImportSettings& settings) {
    std::vector<std::uint8_t> file;
    std::string error;
    if (!read_whole(name, 0, &file, &error)) return refuse(name, error);
    ImportResult result;
    if (is_demo_picture(file)) {
        if (settings.dither) {
            std::fprintf(stderr, "quorvel-import: %s: a 320 x 200, 256-colour PCX keeps its own pixels and palette, so "
                                 "--dither does not apply to it (leave it out); nothing written\n", name);
            return 2;
        }
        import_demo_picture(file, nullptr, settings, &result);
        return write_result(name, mode13_width, mode13_height, result);
    }
    Photo photo;
    if (!decode_pcx_photo(file.data(), file.size(), &photo, &error, photo_max_pixels)) return refuse(name, error);
    std::vector<std::uint8_t>().swap(file);
    import_photo(photo, nullptr, settings, &result);
    return write_result(name, photo.width, photo.height, result, true);
}

int usage() {
    std::fprintf(stderr, "usage: quorvel-import [OPTIONS] PHOTO WIDTH HEIGHT [PIXELS [PIXEL_WIDTH PIXEL_HEIGHT]] (RGBA, 4 "
                         "bytes a pixel)\n"
                         "   or: quorvel-import [OPTIONS] PICTURE.PCX\n"
                         "   or: quorvel-import --heights-only [--relief A] [--smooth S] FITTED\n"
                         "OPTIONS: --fit crop|pad|stretch, --dither, --relief A, --smooth S\n");
    return 2;
}

/* The options and names of a form, the settings checked as the native
   command line checks them; false (after saying why) for anything else. */
bool parse_form(int argc, char** argv, ImportSettings* settings, std::vector<std::string>* names) {
    ImportCommand command;
    std::string error;
    if (!parse_import_options(argc, argv, &command, names, &error)) {
        std::fprintf(stderr, "quorvel-import: %s\n", error.c_str());
        return false;
    }
    const char* unused = command.help ? "--help" : command.version ? "--version" : command.quiet ? "--quiet"
                         : !command.height.empty() ? "--height" : command.settings.threads ? "--threads" : nullptr;
    if (unused) {
        std::fprintf(stderr, "quorvel-import: %s: not taken here (the page's importer takes --fit, --dither, "
                             "--relief and --smooth)\n", unused);
        return false;
    }
    *settings = command.settings;
    /* The page has no threads. */
    settings->threads = 1;
    return true;
}

/* --heights-only [--relief A] [--smooth S] FITTED: vf2bw.pcx alone. */
int remake_height_picture(int argc, char** argv) {
    ImportSettings settings;
    std::vector<std::string> names;
    if (!parse_form(argc, argv, &settings, &names)) return 2;
    const ImportSettings defaults;
    if (settings.fit != defaults.fit || settings.dither) {
        std::fprintf(stderr, "quorvel-import: --heights-only remakes the heights alone: --fit and --dither do not "
                             "apply to them\n");
        return 2;
    }
    if (names.size() != 1) return usage();
    const char* name = names[0].c_str();
    std::vector<std::uint8_t> fitted;
    std::string error;
    if (!read_whole(name, fitted_picture_bytes, &fitted, &error)) return refuse(name, error);
    ImportResult result;
    remake_heights(fitted.data(), settings, &result);
    const DurableSetFile file = {height_picture_name, result.height_file.data(), result.height_file.size()};
    auto as_the_demo_finds_it = [](const std::string& path) { return pc_dos_resolve_name(path.c_str()); };
    if (!write_durable_set(".", &file, 1, as_the_demo_finds_it, &error)) {
        std::fprintf(stderr, "quorvel-import: %s\n", error.c_str());
        return 1;
    }
    std::printf("quorvel-import: %s -> %s\n", name, height_picture_name);
    return 0;
}

/* The import itself; its status. */
int import_pixels(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--heights-only") == 0) return remake_height_picture(argc - 1, argv + 1);
    ImportSettings settings;
    std::vector<std::string> names;
    if (!parse_form(argc, argv, &settings, &names)) return 2;
    if (names.size() == 1) return import_pcx(names[0].c_str(), settings);
    long width = 0, height = 0;
    if (names.size() < 3 || names.size() > 6 || names.size() == 5 || !parse_size(names[1].c_str(), &width) ||
        !parse_size(names[2].c_str(), &height))
        return usage();
    const char* name = names[0].c_str();
    std::string problem = picture_size_problem(width, height, photo_max_pixels);
    if (!problem.empty()) return refuse(name, problem);

    std::vector<std::uint8_t> file;
    std::string error;
    if (!read_whole(name, 0, &file, &error)) return refuse(name, error);
    const int orientation = photo_orientation(file.data(), file.size());
    std::vector<std::uint8_t>().swap(file);
    const bool swapped = orientation >= 5 && orientation <= 8;
    if (names.size() == 3) return write_decode_size(name, static_cast<int>(width), static_cast<int>(height), swapped,
                                                    settings.fit);

    long pixel_width = width, pixel_height = height;
    if (names.size() == 6 && (!parse_size(names[4].c_str(), &pixel_width) || !parse_size(names[5].c_str(), &pixel_height) ||
                              pixel_width > width || pixel_height > height))
        return refuse(name, "pixels of " + names[4] + " x " + names[5] + ", not within the picture's " +
                                std::to_string(width) + " x " + std::to_string(height));
    const std::size_t count = static_cast<std::size_t>(pixel_width) * static_cast<std::size_t>(pixel_height);
    std::vector<std::uint8_t> rgba;
    const char* pixels = names[3].c_str();
    if (!read_whole(pixels, count * 4, &rgba, &error)) return refuse(name, error);
    std::remove(pixels);

    Photo photo;
    photo.width = static_cast<int>(pixel_width);
    photo.height = static_cast<int>(pixel_height);
    flatten_alpha_over_black(rgba.data(), count);
    rgba.resize(count * 3);
    photo.rgb = std::move(rgba);
    turn_upright(&photo, orientation);

    ImportResult result;
    import_photo(photo, nullptr, settings, &result);
    return write_result(name, static_cast<int>(swapped ? height : width), static_cast<int>(swapped ? width : height),
                        result, true);
}

}  // namespace

int main(int argc, char** argv) {
    if (!start_program("quorvel-import")) return 1;
    return end_program(import_pixels(argc, argv));
}
