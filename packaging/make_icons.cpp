/* make_icons.cpp - the installed icons: the programs' icon (app_icon.h)
   drawn for each size, as OUT/NxN/quorvel.png.  PNGs without time stamps,
   so the same build gives the same bytes.
   usage: make_icons OUT_FOLDER SIZE... */
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "display/app_icon.h"

namespace {

// Takes a folder and a list of sizes, and for each size in turn checks the number, draws the icon
// into an RGBA buffer, makes that size's folder and writes the PNG through libpng. Failures are
// reported on stderr where they occur, so main only turns them into an exit status: 2 for bad
// arguments, 1 for a folder or file that could not be made. Icons already written stay when a
// later size is refused. A path that already exists counts as made, which lets the tool run again
// over its own output.
bool make_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "make_icons: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

bool write_png(const std::string& path, int size, const std::vector<std::uint8_t>& rgba) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make_icons: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so the branch also cleans up after a
    // failure in the calls below. Create no object with a destructor between here and the last
    // libpng call, as the jump would skip it.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "make_icons: libpng could not write %s\n", path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, rgba.data() + 4 * static_cast<std::size_t>(y) * size);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so a full disk can first show up here.
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "make_icons: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons OUT_FOLDER SIZE...\n");
        return 2;
    }
    std::string out = argv[1];
    if (!make_folder(out)) return 1;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        // Refuses an argument with no digits or with anything after them, such as "48x".
        if (end == argv[i] || *end || size < app_icon_smallest || size > app_icon_largest) {
            std::fprintf(stderr, "make_icons: size %s is not a whole number from %d to %d\n", argv[i],
                         app_icon_smallest, app_icon_largest);
            return 2;
        }
        std::vector<std::uint8_t> rgba(4 * static_cast<std::size_t>(size) * size);
        draw_app_icon(static_cast<int>(size), rgba.data());
        std::string folder = out + "/" + argv[i] + "x" + argv[i];
        if (!make_folder(folder) || !write_png(folder + "/quorvel.png", static_cast<int>(size), rgba)) return 1;
    }
    return 0;
}
