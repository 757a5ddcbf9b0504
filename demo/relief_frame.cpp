/* relief_frame.cpp - one frame of the lit relief. */
#include "demo/demo.h"
#include "mouse/mouse.h"
#include "toolkit/toolkit.h"

void render_relief_rows(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                        const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                        std::uint8_t* back) {
    for (int y = 1; y <= 197; ++y) {
        for (int x = 0; x < 320; ++x) {
            int p = 320 * y + x;
            int gx = height[p + 1] - height[p - 1];
            int gy = height[p + 320] - height[p - 320];
            int u = gx - (x - mouse_x) + 128;
            int v = gy - (y - mouse_y) + 128;
            if (u > 255 || u < 0) u = 255;
            if (v > 255 || v < 0) v = 255;
            int level = light[v * 256 + u];
            back[p] = shade[colour[p] * 256 + level];
        }
    }
}

void render_relief_frame() {
    mouse_read(&demo_state.mouse_x, &demo_state.mouse_y, &demo_state.mouse_buttons);
    render_relief_rows(demo_state.height_picture, toolkit_state.draw_surface, demo_state.light_map,
                       demo_state.shade_table, demo_state.mouse_x, demo_state.mouse_y, toolkit_state.back_buffer);
}
