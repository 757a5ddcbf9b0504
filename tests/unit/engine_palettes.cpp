/* engine_palettes.cpp - the palettes the engine tables are tested on. */
#include "engine_palettes.h"

#include <random>

#include "tools/default_pictures.h"

namespace {

EnginePalette from_6bit(const Palette dac) {
    EnginePalette p;
    p.count = 256;
    p.bits = 6;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) p.rgb[i][k] = dac[i][k];
    return p;
}

EnginePalette random_palette(std::uint32_t seed, int bits) {
    std::mt19937 random(seed);
    EnginePalette p;
    p.count = 256;
    p.bits = bits;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) p.rgb[i][k] = static_cast<std::uint8_t>((random() >> 8) % (bits == 8 ? 256 : 64));
    return p;
}

}  // namespace

std::vector<NamedPalette> test_palettes() {
    std::vector<NamedPalette> palettes;
    Palette dac;
    make_default_palette(dac);
    palettes.push_back({"the default picture's (6-bit)", from_6bit(dac)});
    palettes.push_back({"random 8-bit, seed 1", random_palette(1, 8)});
    palettes.push_back({"random 6-bit, seed 2", random_palette(2, 6)});

    /* Every colour twice, and greys two apart, so that odd targets lie
       exactly between two entries and repeated entries tie. */
    EnginePalette ties;
    ties.count = 256;
    for (int i = 0; i < 256; ++i) {
        const int v = (i / 2) * 2;
        ties.rgb[i][0] = ties.rgb[i][1] = ties.rgb[i][2] = static_cast<std::uint8_t>(v);
        if (i >= 192) ties.rgb[i][1] = static_cast<std::uint8_t>(255 - v);
    }
    palettes.push_back({"duplicates and ties", ties});

    EnginePalette black;
    black.count = 256;
    palettes.push_back({"all black", black});

    /* Entry 0 white: Doom's and Quake's starting best gives it to colours
       no entry is near enough to, and to black itself. */
    EnginePalette white_first = random_palette(3, 8);
    white_first.rgb[0][0] = white_first.rgb[0][1] = white_first.rgb[0][2] = 255;
    for (int i = 1; i < 256; ++i)
        if (white_first.rgb[i][0] + white_first.rgb[i][1] + white_first.rgb[i][2] < 60) white_first.rgb[i][0] = 60;
    palettes.push_back({"entry 0 white, no near-black entry", white_first});
    return palettes;
}
