/* relief_reference.cpp - the light map in integers and the relief frame,
   pixel by pixel. */
#include "reference/reference.h"

// Gives one light map entry in integers, and shades a relief frame by looking up a light map from
// height slope and mouse offset.
int light_level_exact(int row, int column) {
    long n = static_cast<long>(row - 128) * (row - 128) + static_cast<long>(column - 128) * (column - 128);
    for (int level = 255; level > 0; --level) {
        long room = 128L * (255 - level);
        // Squaring both sides avoids a root. Distance 64 gives level 127: 16320 fits within 16384,
        // but not within level 128's 16256.
        if (65025L * n <= room * room) return level;
    }
    return 0;
}

void render_relief_rows_reference(const std::uint8_t* height, const std::uint8_t* colour,
                                  const std::uint8_t* light, const std::uint8_t* shade, std::uint16_t mouse_x,
                                  std::uint16_t mouse_y, std::uint8_t* back) {
    // Rows 0 and 198 are read only as neighbours.
    for (int y = 1; y <= 197; ++y) {
        for (int x = 0; x < surface_width; ++x) {
            int p = surface_width * y + x;
            int gx = height[p + 1] - height[p - 1];
            int gy = height[p + surface_width] - height[p - surface_width];
            int u = gx - (x - mouse_x) + 128;
            int v = gy - (y - mouse_y) + 128;
            // Overshoot on either side lands on 255, so negatives do not clamp to 0.
            if (u > 255 || u < 0) u = 255;
            if (v > 255 || v < 0) v = 255;
            int level = light[v * 256 + u];
            back[p] = shade[colour[p] * 256 + level];
        }
    }
}
