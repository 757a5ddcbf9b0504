/* app_icon.h - the programs' icon: a lit, bevelled "Q" on a relief plate.

   Drawn in code for the size it is shown at, so each size has its own
   pixels: bold shapes and a strong light at 16 and 32 pixels, finer bevels
   and the plate's grain from 64 up.  One drawing serves the window (the
   window module sets it as the window's icon) and the installed icons
   (packaging/make_icons.cpp writes it as PNGs).  Pure arithmetic: the same
   size gives the same bytes on every machine that rounds as IEEE 754
   says (no fused multiply-add, no fast math). */
#pragma once

#include <cstdint>

/* The size the window's icon is drawn at, in pixels square. */
constexpr int app_icon_window_size = 64;

/* The sizes the drawing accepts. */
constexpr int app_icon_smallest = 8;
constexpr int app_icon_largest = 1024;

/* Writes size x size pixels to `rgba`, row-major from the top left, four
   bytes each: red, green, blue and straight (not premultiplied) alpha,
   transparent outside the plate's rounded corners.  `rgba` holds
   4 * size * size bytes; `size` is app_icon_smallest..app_icon_largest
   (other sizes write nothing and return false). */
bool draw_app_icon(int size, std::uint8_t* rgba);
