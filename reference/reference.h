/* reference.h - the straightforward loops the fast code must match.

   Each function is the plain per-entry or per-pixel loop, written the way
   the operation is defined, with no precomputation, no SIMD and no threads.
   Each says what it is for:

     baseline  a benchmark times it beside the fast code in the same run
               (bench/), and the ratio is the figure `make bench` reports;
     check     tests compare the fast code with it byte for byte.

   Most are both.  light_level_exact is a check only, worked out another
   way (integers, no floating point) so that it shares no mistake with the
   code it checks.  The programs never link these, except a harnex built
   with QUORVEL_LITERAL_COLOUR_MATCH, which links colour_match_literal.cpp
   in place of the fast colour matching so that whole runs can be compared. */
#pragma once

#include <cstdint>

#include "toolkit/toolkit.h"

/* Baseline and check.  The exhaustive nearest-colour scan: single-precision
   differences, squares summed in double, the root rounded to single,
   strict less-than from 256,000. */
std::uint8_t nearest_colour_reference(float red, float green, float blue, const Palette palette);

/* Baseline and check.  256 steps from each entry of `palette` toward the
   target, each matched against toolkit_state.palette, with the progress
   marks on screen row 100. */
void make_blend_table_reference(float red, float green, float blue, std::uint8_t* out, const Palette palette);

/* Check.  The shade table from a table toward black and one toward white:
   their even steps, darkest level first. */
void interleave_shades_reference(const std::uint8_t* toward_white, const std::uint8_t* toward_black,
                                 std::uint8_t* shade);

/* Baseline, and the tables the relief checks use.  Both blend tables of
   toolkit_state.palette and their interleave, as the generator builds
   them.  `scratch` holds two 65,536-byte tables. */
void make_shade_table_reference(std::uint8_t* shade, std::uint8_t* scratch);

/* Check only.  Light map entry (row, column) worked out in integers, with no floating
   point at all: the largest level L with 255 * distance <= 128 * (255 - L),
   that is floor(255 * max(0, 1 - distance / 128)). */
int light_level_exact(int row, int column);

/* Baseline and check.  Rows 1..197 of a relief frame, pixel by pixel. */
void render_relief_rows_reference(const std::uint8_t* height, const std::uint8_t* colour,
                                  const std::uint8_t* light, const std::uint8_t* shade, std::uint16_t mouse_x,
                                  std::uint16_t mouse_y, std::uint8_t* back);

/* Baseline only.  Display memory through the DAC colours: 64,000 ARGB
   pixels. */
void convert_frame_reference(const std::uint8_t* display, const std::uint32_t argb[256], std::uint32_t* out);
