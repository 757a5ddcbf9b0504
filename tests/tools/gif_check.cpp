/* gif_check.cpp - the recorded GIFs checked by the tests' own decoder
   (gif_decoder.h), never by giflib.

   usage: gif_check info FILE.gif
            prints "WIDTH HEIGHT FRAMES LOOP SHORTEST-DELAY TOTAL-DELAY"
            (LOOP: the NETSCAPE2.0 count, -1 when there is none)
          gif_check against FILE.gif FOLDER
            each frame k, composed, equals FOLDER/frame-(k+1).pcx through
            its palette ((v << 2) | (v >> 4)) after the row mapping (row r
            of a 240-row file is source row r * 200 / 240), in indices and
            colours; the folder holds a picture for every frame (it may
            hold more)
          gif_check same A.gif B.gif
            both have the same shape and frames (indices and colours)
          gif_check path-script STEPS
            prints the light path's steps 0..STEPS as a mouse script, the
            last (step STEPS, which is step 0) with the right button
   Exits 0 when the check holds, 1 with the first difference on standard
   error when it does not, 2 on bad use or an unreadable file. */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gif_decoder.h"
#include "machine/vga_colours.h"
#include "platform/light_path.h"
#include "toolkit/toolkit.h"

namespace {

bool read_gif(const char* path, DecodedGif* gif) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!in.eof() && !in) bytes.clear();
    if (!decode_gif(bytes, gif, &error)) {
        std::fprintf(stderr, "gif_check: %s: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

int info(const char* path) {
    DecodedGif gif;
    if (!read_gif(path, &gif)) return 2;
    int shortest = gif.frames.empty() ? 0 : 65535, total = 0;
    for (const DecodedGifFrame& f : gif.frames) {
        shortest = std::min(shortest, f.delay);
        total += f.delay;
    }
    std::printf("%d %d %zu %d %d %d\n", gif.width, gif.height, gif.frames.size(), gif.has_loop ? gif.loop_count : -1,
                shortest, total);
    return 0;
}

int against(const char* path, const std::string& folder) {
    DecodedGif gif;
    if (!read_gif(path, &gif)) return 2;
    if (gif.width != surface_width || (gif.height != 240 && gif.height != surface_height)) {
        std::fprintf(stderr, "gif_check: %s is %d x %d\n", path, gif.width, gif.height);
        return 1;
    }
    for (std::size_t k = 0; k < gif.frames.size(); ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06zu.pcx", k + 1);
        std::vector<std::uint8_t> pixels(surface_buffer_size);
        Palette palette{};
        const PcxLoadResult loaded = load_pcx((folder + name).c_str(), pixels.data(), pixels.size(), palette);
        if (!loaded.opened || loaded.pixels_written != surface_pixels) {
            std::fprintf(stderr, "gif_check: %s has %zu frames, %s only %zu\n", path, gif.frames.size(),
                         folder.c_str(), k);
            return 1;
        }
        const DecodedGifFrame& f = gif.frames[k];
        for (int y = 0; y < gif.height; ++y) {
            const int source = y * surface_height / gif.height;
            for (int x = 0; x < gif.width; ++x) {
                const std::size_t p = static_cast<std::size_t>(y) * gif.width + x;
                const int index = pixels[static_cast<std::size_t>(source) * surface_width + x];
                bool same = f.indices[p] == index;
                /* The PCX reader leaves entry 255's colour alone. */
                for (int c = 0; c < 3 && index != 255; ++c)
                    same = same && f.rgb[p * 3 + c] == vga_dac_to_8bit(palette[index][c] & 63);
                if (!same) {
                    std::fprintf(stderr,
                                 "gif_check: frame %zu, pixel (%d, %d) (source row %d): index %d, colour %d %d %d; "
                                 "the picture has index %d\n",
                                 k + 1, x, y, source, f.indices[p], f.rgb[p * 3], f.rgb[p * 3 + 1], f.rgb[p * 3 + 2],
                                 index);
                    return 1;
                }
            }
        }
    }
    std::printf("gif_check: %zu frames of %s match %s\n", gif.frames.size(), path, folder.c_str());
    return 0;
}

int same(const char* a_path, const char* b_path) {
    DecodedGif a, b;
    if (!read_gif(a_path, &a) || !read_gif(b_path, &b)) return 2;
    if (a.width != b.width || a.height != b.height || a.frames.size() != b.frames.size()) {
        std::fprintf(stderr, "gif_check: %s is %d x %d with %zu frames, %s %d x %d with %zu\n", a_path, a.width,
                     a.height, a.frames.size(), b_path, b.width, b.height, b.frames.size());
        return 1;
    }
    for (std::size_t k = 0; k < a.frames.size(); ++k)
        if (a.frames[k].indices != b.frames[k].indices || a.frames[k].rgb != b.frames[k].rgb) {
            std::fprintf(stderr, "gif_check: frame %zu of %s and %s differ\n", k + 1, a_path, b_path);
            return 1;
        }
    std::printf("gif_check: %s and %s show the same %zu frames\n", a_path, b_path, a.frames.size());
    return 0;
}

int path_script(int steps) {
    for (int k = 0; k <= steps; ++k) {
        int x = 0, y = 0;
        light_path_position(k, steps, &x, &y);
        std::printf("%d %d %d\n", x, y, k == steps ? 2 : 0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "info" && argc == 3) return info(argv[2]);
    if (command == "against" && argc == 4) return against(argv[2], argv[3]);
    if (command == "same" && argc == 4) return same(argv[2], argv[3]);
    if (command == "path-script" && argc == 3 && std::atoi(argv[2]) > 0) return path_script(std::atoi(argv[2]));
    std::fprintf(stderr,
                 "usage: gif_check info FILE.gif | against FILE.gif FOLDER | same A.gif B.gif | path-script STEPS\n");
    return 2;
}
