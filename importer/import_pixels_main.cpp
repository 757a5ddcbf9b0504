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
   fit_reduction allows for the default fit and the orientation the file
   records, so the page never hands over a full-size photo it does not
   need).  PIXELS is a file of exactly PIXEL_WIDTH * PIXEL_HEIGHT * 4 bytes
   (WIDTH and HEIGHT when those are left out), 8-bit sRGB red, green, blue
   and straight alpha per pixel, rows top to bottom as stored (not yet
   turned upright); it is removed once read, as the page's files live in
   memory.  Messages name the file's size.  From there on it is the native import
   with its default settings: the same bound on the picture's size, the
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
   refused with status 1, saying what the file is. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "importer/decoders.h"
#include "demo/demo_files.h"
#include "importer/import.h"
#include "importer/orientation.h"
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

int write_result(const char* name, int width, int height, const ImportResult& result) {
    std::string error;
    if (!write_import_folder(".", result, &error)) {
        std::fprintf(stderr, "quorvel-import: %s\n", error.c_str());
        return 1;
    }
    std::printf("quorvel-import: %s (%d x %d) -> %s, %s, %s\n", name, width, height, colour_picture_name,
                height_picture_name, shade_table_name);
    return 0;
}

/* Writes decode_size for a width x height picture (as stored) meant for
   `fit`; status 0, or 1 when the file cannot be written. */
int write_decode_size(const char* name, int width, int height, bool swapped, FitMode fit) {
    const int d = fit_reduction(width, height, swapped, fit);
    std::FILE* f = std::fopen("decode_size", "w");
    const bool ok = f && std::fprintf(f, "%d %d\n", (width + d - 1) / d, (height + d - 1) / d) > 0;
    if (f && std::fclose(f) != 0) return refuse(name, std::string("decode_size: ") + std::strerror(errno));
    if (!ok) return refuse(name, std::string("decode_size: ") + std::strerror(errno));
    return 0;
}

/* The one-argument form: a PCX file, kept or imported as a photo. */
int import_pcx(const char* name) {
    std::vector<std::uint8_t> file;
    std::string error;
    if (!read_whole(name, 0, &file, &error)) return refuse(name, error);
    ImportSettings settings;
    settings.threads = 1;
    ImportResult result;
    if (is_demo_picture(file)) {
        import_demo_picture(file, nullptr, settings, &result);
        return write_result(name, mode13_width, mode13_height, result);
    }
    Photo photo;
    if (!decode_pcx_photo(file.data(), file.size(), &photo, &error, photo_max_pixels)) return refuse(name, error);
    std::vector<std::uint8_t>().swap(file);
    import_photo(photo, nullptr, settings, &result);
    return write_result(name, photo.width, photo.height, result);
}

/* The import itself; its status. */
int import_pixels(int argc, char** argv) {
    if (argc == 2) return import_pcx(argv[1]);
    long width = 0, height = 0;
    if ((argc < 4 || argc > 7 || argc == 6) || !parse_size(argv[2], &width) || !parse_size(argv[3], &height)) {
        std::fprintf(stderr, "usage: quorvel-import PHOTO WIDTH HEIGHT [PIXELS [PIXEL_WIDTH PIXEL_HEIGHT]] (RGBA, 4 "
                             "bytes a pixel)\n"
                             "   or: quorvel-import PICTURE.PCX\n");
        return 2;
    }
    const char* name = argv[1];
    std::string problem = picture_size_problem(width, height, photo_max_pixels);
    if (!problem.empty()) return refuse(name, problem);

    std::vector<std::uint8_t> file;
    std::string error;
    if (!read_whole(name, 0, &file, &error)) return refuse(name, error);
    const int orientation = photo_orientation(file.data(), file.size());
    std::vector<std::uint8_t>().swap(file);
    const bool swapped = orientation >= 5 && orientation <= 8;
    ImportSettings settings;
    settings.threads = 1;
    if (argc == 4) return write_decode_size(name, static_cast<int>(width), static_cast<int>(height), swapped,
                                            settings.fit);

    long pixel_width = width, pixel_height = height;
    if (argc == 7 && (!parse_size(argv[5], &pixel_width) || !parse_size(argv[6], &pixel_height) ||
                      pixel_width > width || pixel_height > height))
        return refuse(name, std::string("pixels of ") + argv[5] + " x " + argv[6] + ", not within the picture's " +
                                std::to_string(width) + " x " + std::to_string(height));
    const std::size_t count = static_cast<std::size_t>(pixel_width) * static_cast<std::size_t>(pixel_height);
    std::vector<std::uint8_t> rgba;
    if (!read_whole(argv[4], count * 4, &rgba, &error)) return refuse(name, error);
    std::remove(argv[4]);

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
                        result);
}

}  // namespace

int main(int argc, char** argv) {
    if (!start_program("quorvel-import")) return 1;
    return end_program(import_pixels(argc, argv));
}
