/* make_pictures.cpp - writes the demo's default pictures.

   usage: make_pictures FOLDER
   FOLDER/vf2.pcx is the colour picture (its palette is the one the demo
   shows and the shade table is built from), FOLDER/vf2bw.pcx the height
   picture, shown in greys. */
#include <cstdio>
#include <vector>

#include "demo/demo_files.h"
#include "tools/default_pictures.h"
#include "tools/picture_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures FOLDER\n");
        return 2;
    }
    std::vector<std::uint8_t> colour(surface_pixels), height(surface_pixels);
    draw_default_pictures(colour.data(), height.data());
    Palette palette = {}, greys = {};
    make_default_palette(palette);
    make_grey_palette(greys);
    if (!write_picture("make_pictures", argv[1], colour_picture_name, colour.data(), palette)) return 1;
    if (!write_picture("make_pictures", argv[1], height_picture_name, height.data(), greys)) return 1;
    return 0;
}
