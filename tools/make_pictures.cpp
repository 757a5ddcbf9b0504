/* make_pictures.cpp - writes the demo's default pictures.

   usage: make_pictures FOLDER
   FOLDER/vf2.pcx is the colour picture (its palette is the one the demo
   shows and the shade table is built from), FOLDER/vf2bw.pcx the height
   picture, shown in greys. */
#include <cstdio>
#include <vector>

#include "tools/default_pictures.h"
#include "tools/picture_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures FOLDER\n");
        return 2;
    }
    std::vector<std::uint8_t> colour(64000), height(64000);
    draw_default_pictures(colour.data(), height.data());
    Palette palette = {}, greys = {};
    make_default_palette(palette);
    make_grey_palette(greys);
    if (!write_picture("make_pictures", argv[1], "vf2.pcx", colour.data(), palette)) return 1;
    if (!write_picture("make_pictures", argv[1], "vf2bw.pcx", height.data(), greys)) return 1;
    return 0;
}
