/* present_reference.cpp - display memory through the DAC, pixel by pixel. */
#include "reference/reference.h"

void convert_frame_reference(const std::uint8_t* display, const std::uint32_t argb[256], std::uint32_t* out) {
    for (int i = 0; i < static_cast<int>(surface_pixels); ++i) out[i] = argb[display[i]];
}
