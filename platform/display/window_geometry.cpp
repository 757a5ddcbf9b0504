/* window_geometry.cpp - picture rectangle, pointer mapping, title.

   Integer arithmetic throughout, so a mapping and its inverse agree exactly
   and the same window size always gives the same units. */
#include "display/window_geometry.h"

#include <algorithm>

namespace {

/* floor((2 * offset + 1) * units / (2 * length)), clamped to 0..units-1:
   the unit under the centre of pixel `offset` of a span of `length` pixels. */
int pixel_centre_to_unit(int offset, int length, int units) {
    if (length <= 0 || offset < 0) return 0;
    if (offset >= length) return units - 1;
    long long u = (2LL * offset + 1) * units / (2LL * length);
    return static_cast<int>(std::clamp<long long>(u, 0, units - 1));
}

/* The pixel of a span of `length` pixels that holds the centre of `unit`. */
int unit_centre_to_pixel(int unit, int length, int units) {
    unit = std::clamp(unit, 0, units - 1);
    long long p = (2LL * unit + 1) * length / (2LL * units);
    return static_cast<int>(std::clamp<long long>(p, 0, std::max(0, length - 1)));
}

int factor_covering(int pixels, int source, int max_texture) {
    int f = std::max(1, (pixels + source - 1) / source);
    if (max_texture > 0) f = std::min(f, std::max(1, max_texture / source));
    return f;
}

}  // namespace

WindowRect window_picture_rect(int out_w, int out_h) {
    out_w = std::max(out_w, 1);
    out_h = std::max(out_h, 1);
    WindowRect r{0, 0, out_w, out_h};
    if (static_cast<long long>(out_w) * window_aspect_height > static_cast<long long>(out_h) * window_picture_width) {
        r.w = std::max(1, static_cast<int>(static_cast<long long>(out_h) * window_picture_width / window_aspect_height));
        r.x = (out_w - r.w) / 2;
    } else {
        r.h = std::max(1, static_cast<int>(static_cast<long long>(out_w) * window_aspect_height / window_picture_width));
        r.y = (out_h - r.h) / 2;
    }
    return r;
}

int window_default_scale(int usable_w, int usable_h) {
    int n = std::min(usable_w / window_picture_width, usable_h / window_aspect_height);
    return std::max(1, n);
}

void window_upscale_factors(const WindowRect& rect, int max_texture_w, int max_texture_h, int* fx, int* fy) {
    *fx = factor_covering(rect.w, window_picture_width, max_texture_w);
    *fy = factor_covering(rect.h, window_picture_height, max_texture_h);
}

void window_pixel_to_driver(const WindowRect& rect, int px, int py, int* driver_x, int* driver_y) {
    *driver_x = pixel_centre_to_unit(px - rect.x, rect.w, window_driver_width);
    *driver_y = pixel_centre_to_unit(py - rect.y, rect.h, window_driver_height);
}

void window_driver_to_pixel(const WindowRect& rect, int driver_x, int driver_y, int* px, int* py) {
    *px = rect.x + unit_centre_to_pixel(driver_x, rect.w, window_driver_width);
    *py = rect.y + unit_centre_to_pixel(driver_y, rect.h, window_driver_height);
}

std::string window_title(const std::string& text, bool with_frame_rate, int frames_per_second) {
    std::string title = text;
    if (with_frame_rate && frames_per_second >= 0) title += " \u2014 " + std::to_string(frames_per_second) + " fps";
    return title;
}
