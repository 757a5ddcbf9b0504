/* fit.h - the photo fitted to the 320 x 200 screen.

   Mode 0x13 is shown at 4:3, so a 320 x 200 picture has pixels 1.2 times
   taller than wide.  The photo is first fitted to a 4:3 frame (by cutting
   its centre out, by adding black bars, or by ignoring its shape), then
   resized into 320 x 200 in linear light, so that fine detail keeps its
   brightness instead of darkening as it would averaged in sRGB. */
#pragma once

#include <cstdint>
#include <string>

#include "importer/photo.h"

enum class FitMode { crop, pad, stretch };

/* "crop", "pad", "stretch" to the mode; false for anything else. */
bool parse_fit_mode(const std::string& text, FitMode* mode);

/* The part of the photo used and where it lands, in whole pixels. */
struct FitPlacement {
    int source_x, source_y, source_width, source_height;   /* in the photo */
    int target_x, target_y, target_width, target_height;   /* in 320 x 200 */
};

/* Where a width x height photo goes for `mode` (width, height >= 1):
   crop takes the centred 4:3 part of the photo and fills the screen; pad
   takes the whole photo into the centred part of the screen that keeps its
   shape at 4:3 (at least one pixel each way); stretch takes all of it onto
   all of the screen. */
FitPlacement fit_placement(int width, int height, FitMode mode);

/* The largest reduction 1/8, 1/4 or 1/2 (returned as 8, 4, 2; 1 for
   none) at which a decoder may read a stored_width x stored_height
   picture meant for `mode` and still leave the resize at least twice the
   target's pixels each way: fit_placement of the reduced, upright photo
   (width and height swapped when `swapped`) takes a part at least twice
   its target rectangle in both directions, so the resize still averages
   in linear light.  A side of n pixels reduced by d is taken as
   ceil(n / d) pixels, as libjpeg's DCT scaling gives it.  Pure. */
int fit_reduction(int stored_width, int stored_height, bool swapped, FitMode mode);

/* Writes 320 * 200 * 3 bytes of 8-bit sRGB into `rgb_out`: the photo's
   placed part resized into the target rectangle in linear light, black
   around it.  Reads only `photo`; assumes it is non-empty.  The same bytes
   for any number of `threads` (0: every core). */
void fit_photo(const Photo& photo, FitMode mode, std::uint8_t* rgb_out, int threads = 0);
