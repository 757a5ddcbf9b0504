/* window_geometry.h - where the picture sits in the window, where the
   pointer is over it, and the window's title.

   Pure arithmetic with no SDL, so it can be checked without a display.  The
   320 x 200 picture is shown at 4:3, as a VGA monitor stretched it, in the
   largest centred rectangle that fits the window (black bars elsewhere).  The
   pointer maps from window pixels to mouse driver units, 0..639 across and
   0..199 down; points in the bars clamp to the nearest edge. */
#pragma once

#include <string>

#include "machine/mode13.h"

struct WindowRect {
    int x, y, w, h;
};

constexpr int window_picture_width = mode13_width;
constexpr int window_picture_height = mode13_height;
constexpr int window_aspect_height = 240;   /* 320 x 200 shown as 320 x 240 */
constexpr int window_driver_width = mode13_driver_width;
constexpr int window_driver_height = mode13_driver_height;

/* The largest 4:3 rectangle centred in a window of out_w x out_h pixels. */
WindowRect window_picture_rect(int out_w, int out_h);

/* The largest whole scale N whose window of 320N x 240N fits a desktop area
   of usable_w x usable_h; at least 1. */
int window_default_scale(int usable_w, int usable_h);

/* Whole horizontal and vertical factors for the crisp nearest-neighbour
   copy of the picture: the smallest that cover `rect`, so the filtered step
   after it only ever shrinks, limited to the renderer's largest texture. */
void window_upscale_factors(const WindowRect& rect, int max_texture_w, int max_texture_h, int* fx, int* fy);

/* Window pixel (px, py) to driver units, clamped to 0..639 x 0..199.  The
   pixel's centre is what is mapped, so a rectangle of exactly 640 pixels
   maps one pixel to one unit. */
void window_pixel_to_driver(const WindowRect& rect, int px, int py, int* driver_x, int* driver_y);

/* The window pixel whose centre lies in driver unit (x, y): where a warp of
   the system pointer puts it. */
void window_driver_to_pixel(const WindowRect& rect, int driver_x, int driver_y, int* px, int* py);

/* `text`, followed by " — 4321 fps" (an em dash) when `with_frame_rate`
   and a rate was counted (`frames_per_second` 0 or more). */
std::string window_title(const std::string& text, bool with_frame_rate, int frames_per_second);
