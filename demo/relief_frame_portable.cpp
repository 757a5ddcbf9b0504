/* relief_frame_portable.cpp - the relief rows in plain C++: the code path
   every processor has, and the one the SIMD paths fall back on where they
   are not compiled. */
#include <algorithm>

#include "demo/demo.h"
#include "demo/relief_frame_internal.h"

void render_relief_span_portable(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                                 const std::uint8_t* shade, int mouse_x, int mouse_y, int y, int x_begin, int x_end,
                                 std::uint8_t* back) {
    const std::uint8_t* c = colour + surface_width * y;
    std::uint8_t* out = back + surface_width * y;
    for (int x = x_begin; x < x_end; ++x)
        out[x] = shade[c[x] << 8 | light[relief_light_index(height, x, y, mouse_x, mouse_y)]];
}

void render_relief_rows_portable(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                                 const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                                 std::uint8_t* back) {
    const int mx = std::min<int>(mouse_x, relief_mouse_limit), my = std::min<int>(mouse_y, relief_mouse_limit);
    for (int y = relief_first_row; y <= relief_last_row; ++y)
        render_relief_span_portable(height, colour, light, shade, mx, my, y, 0, surface_width, back);
}
