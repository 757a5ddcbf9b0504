/* display.cpp - mode switch, frame copy and single pixels. */
#include <cstring>

#include "platform/pc.h"
#include "toolkit/toolkit.h"

bool set_video_mode(std::uint16_t mode) { return pc_bios_set_video_mode(static_cast<std::uint8_t>(mode & 0xFF)); }

void present_surface(const std::uint8_t* source) {
    /* 16,000 32-bit words in ascending order; memcpy is that copy. */
    std::memcpy(screen, source, surface_pixels);
    pc_display_memory_written();
}

void put_pixel(std::int32_t x, std::int32_t y, std::uint8_t colour) {
    toolkit_state.draw_surface[y * surface_width + x] = colour;
}

int get_pixel(std::uint8_t x, std::uint8_t y, const std::uint8_t* surface) { return surface[y * surface_width + x]; }
