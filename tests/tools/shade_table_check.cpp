/* shade_table_check.cpp - checks a shade table file against the palette of
   the picture it was made from, and optionally the generator's snapshot of
   its table screen.

   The table: exactly 65,535 bytes; each entry (colour i, level k) is the
   nearest palette entry to colour i scaled by (k + 1)/128 toward black for
   k < 128, or moved (k - 128)/128 of the way to white for k >= 128, worked
   out here straight from the level; levels 127 and 128 agree; level 0 is
   the lowest black entry; level 255 is the lowest white, if there is one;
   with 255 distinct entries and no black, levels 127 and 128 of colour i are
   i.  The snapshot: rows 0..198, columns 0..255 are the table's colours
   0..198, the rest of the screen is 0, and its palette is the picture's.

   usage: shade_table_check PICTURE TABLE [SNAPSHOT] */
#include <cstdio>
#include <cstring>
#include <vector>

#include "toolkit/toolkit.h"

namespace {

int fault(const char* what, int i, int k, int got, int want) {
    std::fprintf(stderr, "shade_table_check: %s at (%d, %d): %d, expected %d\n", what, i, k, got, want);
    return 1;
}

float shade_component(int c, int k) {
    int target = k < 128 ? 0 : 63;
    int step = k < 128 ? 254 - 2 * k : 2 * (k - 128);
    return static_cast<float>(c + (target - c) * step / 256.0);
}

int lowest_entry(const Palette p, int value) {
    for (int i = 0; i < 256; ++i)
        if (p[i][0] == value && p[i][1] == value && p[i][2] == value) return i;
    return -1;
}

bool distinct_without_black(const Palette p) {
    for (int i = 0; i < 255; ++i) {
        if (p[i][0] == 0 && p[i][1] == 0 && p[i][2] == 0) return false;
        for (int j = 0; j < i; ++j)
            if (std::memcmp(p[i], p[j], 3) == 0) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: shade_table_check PICTURE TABLE [SNAPSHOT]\n");
        return 2;
    }
    std::vector<std::uint8_t> pixels(surface_buffer_size), table(table_buffer_size);
    Palette palette{};
    PcxLoadResult picture = load_pcx(argv[1], pixels.data(), pixels.size(), palette);
    if (!picture.palette_read) {
        std::fprintf(stderr, "shade_table_check: no palette in %s\n", argv[1]);
        return 2;
    }
    TableLoadResult file = load_table_file(argv[2], table.data(), table.size());
    if (file.file_size != 65535) {
        std::fprintf(stderr, "shade_table_check: %s has %lld bytes, not 65535\n", argv[2],
                     static_cast<long long>(file.file_size));
        return 1;
    }

    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 256 && i * 256 + k < 65535; ++k) {
            int want = nearest_colour(shade_component(palette[i][0], k), shade_component(palette[i][1], k),
                                      shade_component(palette[i][2], k), palette);
            if (table[i * 256 + k] != want) return fault("entry", i, k, table[i * 256 + k], want);
        }
    int black = lowest_entry(palette, 0), white = lowest_entry(palette, 63);
    bool distinct = distinct_without_black(palette);
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* row = &table[i * 256];
        if (row[127] != row[128]) return fault("levels 127 and 128 differ", i, 128, row[128], row[127]);
        if (row[0] != black) return fault("level 0 is not the lowest black", i, 0, row[0], black);
        if (white >= 0 && i < 255 && row[255] != white) return fault("level 255 is not the lowest white", i, 255, row[255], white);
        if (distinct && row[127] != i) return fault("a distinct colour is not its own shade", i, 127, row[127], i);
    }

    if (argc == 4) {
        std::vector<std::uint8_t> shot(surface_buffer_size);
        Palette shot_palette{};
        if (load_pcx(argv[3], shot.data(), shot.size(), shot_palette).pixels_written != surface_pixels) {
            std::fprintf(stderr, "shade_table_check: %s is not a 320 x 200 snapshot\n", argv[3]);
            return 1;
        }
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < surface_width; ++x) {
                int want = (y <= 198 && x <= 255) ? table[y * 256 + x] : 0;
                if (shot[y * surface_width + x] != want) return fault("screen pixel", x, y, shot[y * surface_width + x], want);
            }
        for (int i = 0; i < 255; ++i)
            if (std::memcmp(shot_palette[i], palette[i], 3) != 0) return fault("screen palette entry", i, 0, 0, 0);
    }
    std::printf("shade_table_check: %s matches (lowest black %d, lowest white %d%s)\n", argv[2], black, white,
                distinct ? ", distinct colours" : "");
    return 0;
}
