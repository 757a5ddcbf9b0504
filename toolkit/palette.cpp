/* palette.cpp - programming the VGA DAC through ports 0x3C8 and 0x3C9. */
#include "platform/pc.h"
#include "toolkit/toolkit.h"

namespace {
constexpr std::uint16_t dac_write_index = 0x3C8;
constexpr std::uint16_t dac_data = 0x3C9;
}  // namespace

void set_palette_entry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    pc_port_write_byte(dac_write_index, index);
    pc_port_write_byte(dac_data, red);
    pc_port_write_byte(dac_data, green);
    pc_port_write_byte(dac_data, blue);
}

void upload_palette(const Palette palette) {
    /* The index goes out before every entry, not trusting the DAC's own advance. */
    for (int i = 0; i < 256; ++i) set_palette_entry(static_cast<std::uint8_t>(i), palette[i][0], palette[i][1], palette[i][2]);
}

void palette_ramp(std::uint32_t first, std::uint32_t last, std::uint32_t red0, std::uint32_t green0,
                  std::uint32_t blue0, std::uint32_t red1, std::uint32_t green1, std::uint32_t blue1) {
    const std::int64_t start[3] = {red0, green0, blue0};
    const std::int64_t end[3] = {red1, green1, blue1};
    /* A one-entry ramp would divide by zero; it gets the start colour. */
    const std::int64_t span = last > first ? static_cast<std::int64_t>(last) - first : 1;
    std::uint64_t step = 0;
    for (std::uint64_t i = first; i <= last; ++i, ++step) {
        std::uint8_t rgb[3];
        for (int c = 0; c < 3; ++c) {
            std::int64_t value = start[c] + (end[c] - start[c]) * static_cast<std::int64_t>(step) / span;
            rgb[c] = static_cast<std::uint8_t>(value & 0xFF);
        }
        set_palette_entry(static_cast<std::uint8_t>(i & 0xFF), rgb[0], rgb[1], rgb[2]);
    }
}
