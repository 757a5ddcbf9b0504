/* mode13.h - the geometry of VGA mode 0x13, named once.

   320 x 200 pixels, one byte each, row-major with stride 320: 64,000 bytes
   of display memory.  The platform, the toolkit and the tests all derive
   their sizes from these, so none of them spells 320, 200 or 64,000. */
#pragma once

#include <cstddef>

constexpr int mode13_width = 320;
constexpr int mode13_height = 200;
constexpr std::size_t mode13_pixels = static_cast<std::size_t>(mode13_width) * mode13_height;
static_assert(mode13_pixels == 64000, "mode 0x13 shows 64,000 bytes of display memory");

/* The middle of the screen, in pixels. */
constexpr int mode13_centre_x = mode13_width / 2;
constexpr int mode13_centre_y = mode13_height / 2;

/* The mouse driver's units in this mode: x runs 0..639 (each pixel two
   units wide), y 0..199; the pointer's home, after a reset and before the
   window's pointer first moves, is the middle. */
constexpr int mode13_driver_width = 640;
constexpr int mode13_driver_height = 200;
constexpr int mode13_driver_centre_x = mode13_centre_x * (mode13_driver_width / mode13_width);
constexpr int mode13_driver_centre_y = mode13_centre_y;
