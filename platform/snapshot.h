/* snapshot.h - the display as a PCX picture (QUORVEL_SNAPSHOT).

   320 x 200, 8 bits in one plane, run-length encoded per line, with the
   256-entry palette after the marker byte 12.  Each 6-bit DAC value is
   stored as (v << 2) | (v >> 4), so the toolkit's loader (which divides by
   4) reads the DAC values back exactly and other tools show the real
   colours. */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<std::uint8_t> encode_pcx_picture(const std::uint8_t* pixels, int width, int height,
                                             const std::uint8_t palette_6bit[256][3]);

/* Writes the current display memory and DAC to `path`, durably. */
bool write_display_snapshot(const std::string& path, std::string* error);
