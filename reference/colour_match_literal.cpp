/* colour_match_literal.cpp - the toolkit's nearest_colour and
   make_blend_table as the plain exhaustive scans.

   A library of its own, linked by a program in place of the toolkit's fast
   colour matching (toolkit/colour_match.cpp), so that a whole run of the
   program can be timed and compared against one built the plain way.  It
   gives the same bytes, the progress marks included, only slower. */
#include "reference/reference.h"

std::uint8_t nearest_colour(float red, float green, float blue, const Palette palette) {
    return nearest_colour_reference(red, green, blue, palette);
}

void make_blend_table(float red, float green, float blue, std::uint8_t* out, const Palette palette) {
    make_blend_table_reference(red, green, blue, out, palette);
}
