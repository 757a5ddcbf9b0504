/* shade_table.cpp - the shade table from the two blend tables.

   Levels 0..127 darken toward black, 128..255 brighten toward white; only
   the blend tables' even steps are used, so level k below 128 is the colour
   at (k + 1) / 128 of itself and level 128 + k is k / 128 of the way to
   white.  So only the even steps are searched, half the work of two whole
   tables.  The generator and the photo importer both build their tables
   with make_shade_table, so the two files agree byte for byte. */
#include "toolkit/toolkit.h"

void interleave_shades(const std::uint8_t* toward_white, const std::uint8_t* toward_black, std::uint8_t* shade) {
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 128; ++k) {
            shade[i * 256 + k] = toward_black[i * 256 + 254 - 2 * k];
            shade[i * 256 + 128 + k] = toward_white[i * 256 + 2 * k];
        }
}

bool make_shade_table(std::uint8_t* toward_white, std::uint8_t* toward_black, std::uint8_t* shade, bool (*stop)()) {
    make_blend_table_even_steps(63.0f, 63.0f, 63.0f, toward_white, toolkit_state.palette);
    if (stop && stop()) return false;
    make_blend_table_even_steps(0.0f, 0.0f, 0.0f, toward_black, toolkit_state.palette);
    if (stop && stop()) return false;
    interleave_shades(toward_white, toward_black, shade);
    return true;
}
