/* colour_match_literal.cpp - the toolkit's nearest_colour,
   make_blend_table and make_blend_table_even_steps as the plain exhaustive
   scans.

   A library of its own, linked by a program in place of the toolkit's fast
   colour matching (toolkit/colour_match.cpp), so that a whole run of the
   program can be timed and compared against one built the plain way.  It
   gives the same bytes, the progress marks included, only slower. */
#include <vector>

#include "reference/reference.h"

std::uint8_t nearest_colour(float red, float green, float blue, const Palette palette) {
    return nearest_colour_reference(red, green, blue, palette);
}

void make_blend_table(float red, float green, float blue, std::uint8_t* out, const Palette palette) {
    make_blend_table_reference(red, green, blue, out, palette);
}

/* The whole table searched, as the shade table was always built, so that a
   whole run of the plain program keeps its old cost; only the even steps
   are handed on. */
void make_blend_table_even_steps(float red, float green, float blue, std::uint8_t* out, const Palette palette) {
    std::vector<std::uint8_t> whole(table_buffer_size);
    make_blend_table_reference(red, green, blue, whole.data(), palette);
    for (int i = 0; i < 256; ++i)
        for (int s = 0; s < 256; s += 2) out[i * 256 + s] = whole[i * 256 + s];
}
