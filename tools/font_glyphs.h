/* font_glyphs.h - the toolkit's font, as a table of 5 x 5 glyphs.

   Each printable ASCII code (32..126) has a glyph of five rows of five
   pixels ('#' ink, '.' blank).  The font picture puts code c in the 6 x 6
   cell at cell column c mod 53, cell row c div 53, leaving the cell's last
   column and row blank; the other codes (0..31, 127..255) stay blank.  Ink
   is one bright palette entry; everything else is 0, which the font treats
   as transparent.  The picture carries the default pictures' palette, so
   text drawn over the demo's picture keeps its colours. */
#pragma once

#include <cstdint>

struct Glyph {
    char code;
    const char* rows[5];
};

extern const Glyph font_glyphs[];
extern const int font_glyph_count;

/* The palette entry glyphs are drawn in: the brightest gunmetal. */
std::uint8_t font_ink();

/* The font picture's pixels: 320 x 200, zero but for the glyphs. */
void draw_font_sheet(std::uint8_t* pixels);
