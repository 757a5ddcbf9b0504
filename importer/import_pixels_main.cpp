/* import_pixels_main.cpp - quorvel-import PIXELS WIDTH HEIGHT, as the page
   runs it: a photo the browser has already decoded, made ready for the demo.

   PIXELS is a file of exactly WIDTH * HEIGHT * 4 bytes, 8-bit sRGB red,
   green, blue and straight alpha per pixel, rows top to bottom, already
   upright; it is named after the person's photo so messages name it.  From
   there on it is the native import with its default settings: the same
   bound on the picture's size, transparency over black in linear light, the
   fit, the palette, the pictures and the table, written into the current
   folder as vf2.pcx, vf2bw.pcx and FOG.TBL.  The page has no threads, so
   every step runs on the calling thread; the bytes are those of any number
   of threads.  Status 0 when written, 1 for a picture refused, 2 for a
   wrong command line. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "importer/decoders.h"
#include "importer/import.h"

namespace {

/* A whole positive number of pixels, nothing around it. */
bool parse_size(const char* text, long* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && *value > 0;
}

/* The whole file, when it holds exactly `size` bytes. */
bool read_pixels(const char* name, std::size_t size, std::vector<std::uint8_t>* bytes, std::string* error) {
    std::FILE* f = std::fopen(name, "rb");
    if (!f) {
        *error = std::strerror(errno);
        return false;
    }
    bytes->resize(size + 1);
    std::size_t got = std::fread(bytes->data(), 1, size + 1, f);
    std::fclose(f);
    if (got != size) {
        *error = (got > size ? "more than " + std::to_string(size) : std::to_string(got)) + " bytes of pixels where " +
                 std::to_string(size) + " were expected";
        return false;
    }
    bytes->resize(size);
    return true;
}

int refuse(const char* name, const std::string& reason) {
    std::fprintf(stderr, "quorvel-import: %s: %s; nothing written\n", name, reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    long width = 0, height = 0;
    if (argc != 4 || !parse_size(argv[2], &width) || !parse_size(argv[3], &height)) {
        std::fprintf(stderr, "usage: quorvel-import PIXELS WIDTH HEIGHT (RGBA, 4 bytes a pixel)\n");
        return 2;
    }
    const char* name = argv[1];
    std::string problem = picture_size_problem(width, height, photo_max_pixels);
    if (!problem.empty()) return refuse(name, problem);

    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rgba;
    std::string error;
    if (!read_pixels(name, count * 4, &rgba, &error)) return refuse(name, error);

    Photo photo;
    photo.width = static_cast<int>(width);
    photo.height = static_cast<int>(height);
    flatten_alpha_over_black(rgba.data(), count);
    rgba.resize(count * 3);
    photo.rgb = std::move(rgba);

    ImportSettings settings;
    settings.threads = 1;
    ImportResult result;
    import_photo(photo, nullptr, settings, &result);
    if (!write_import_folder(".", result, &error)) {
        std::fprintf(stderr, "quorvel-import: %s\n", error.c_str());
        return 1;
    }
    std::printf("quorvel-import: %s (%ld x %ld) -> vf2.pcx, vf2bw.pcx, FOG.TBL\n", name, width, height);
    return 0;
}
