/* light_map.cpp - the radial brightness table: 255 at the centre (128, 128),
   falling with the distance to 0 at 128 entries. */
#include <cmath>

#include "demo/demo.h"

void build_light_map_into(std::uint8_t* light) {
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c) {
            float fx = static_cast<float>(c - 128) / 128.0f;
            float fy = static_cast<float>(r - 128) / 128.0f;
            double d = std::sqrt(static_cast<double>(fx) * fx + static_cast<double>(fy) * fy);
            float b = static_cast<float>(1.0 - d);
            if (b < 0) b = 0;
            light[r * 256 + c] = static_cast<std::uint8_t>(static_cast<int>(b * 255));
        }
    }
}

void build_light_map() { build_light_map_into(demo_state.light_map); }
