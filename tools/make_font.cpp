/* make_font.cpp - writes the toolkit's font picture.

   usage: make_font FOLDER
   FOLDER/font.pcx: 320 x 200, 256 colours, the glyphs of font_glyphs.cpp
   in their cells, with the default pictures' palette. */
#include <cstdio>
#include <vector>

#include "tools/default_pictures.h"
#include "tools/font_glyphs.h"
#include "tools/picture_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_font FOLDER\n");
        return 2;
    }
    std::vector<std::uint8_t> sheet(64000);
    draw_font_sheet(sheet.data());
    Palette palette = {};
    make_default_palette(palette);
    return write_picture("make_font", argv[1], "font.pcx", sheet.data(), palette) ? 0 : 1;
}
