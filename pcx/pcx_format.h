/* pcx_format.h - the facts of the PCX file format, as this house writes
   and reads it.

   A file is a 128-byte header, run-length encoded pixel bytes, and for 256
   colours a trailer: the marker byte 12 and 768 bytes of palette (red,
   green, blue per entry, 8 bits each).  Written once here for the encoder
   and the decoder; constants and pure functions only. */
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/vga_colours.h"

constexpr std::size_t pcx_header_size = 128;

/* Where the header's fields lie (16-bit fields are little-endian). */
constexpr std::size_t pcx_manufacturer_at = 0;
constexpr std::size_t pcx_version_at = 1;
constexpr std::size_t pcx_encoding_at = 2;
constexpr std::size_t pcx_bits_per_pixel_at = 3;
constexpr std::size_t pcx_x_min_at = 4;
constexpr std::size_t pcx_y_min_at = 6;
constexpr std::size_t pcx_x_max_at = 8;
constexpr std::size_t pcx_y_max_at = 10;
constexpr std::size_t pcx_horizontal_resolution_at = 12;
constexpr std::size_t pcx_vertical_resolution_at = 14;
constexpr std::size_t pcx_planes_at = 65;
constexpr std::size_t pcx_bytes_per_line_at = 66;
constexpr std::size_t pcx_palette_info_at = 68;

/* The values the header's fields take in the files written here. */
constexpr std::uint8_t pcx_manufacturer_zsoft = 10;
constexpr std::uint8_t pcx_version_256_colours = 5;   /* version 3.0 with a 256-colour palette */
constexpr std::uint8_t pcx_encoding_run_length = 1;
constexpr std::uint8_t pcx_palette_info_colour = 1;

/* Run-length encoding: a byte with both top bits set is a count (its low 6
   bits, 0..63) for the byte after it; any other byte is one pixel.  So a
   pixel value of 0xC0 or more is always written with a count. */
constexpr std::uint8_t pcx_run_marker = 0xC0;
constexpr int pcx_longest_run = 0x3F;
constexpr bool pcx_is_run(std::uint8_t b) { return (b & pcx_run_marker) == pcx_run_marker; }
constexpr int pcx_run_count(std::uint8_t b) { return b & pcx_longest_run; }
/* The count byte for a run of `count` pixels; `count` must be 0..63. */
constexpr std::uint8_t pcx_run_byte(int count) { return static_cast<std::uint8_t>(pcx_run_marker | count); }

/* The trailer: the marker byte, then 256 entries of three bytes. */
constexpr std::uint8_t pcx_palette_marker = 12;
constexpr std::size_t pcx_palette_size = 256 * 3;
constexpr std::size_t pcx_trailer_size = 1 + pcx_palette_size;

/* The 6-bit DAC value a palette byte is loaded as: the top 6 bits. */
constexpr std::uint8_t pcx_dac_from_file(std::uint8_t v) { return static_cast<std::uint8_t>(v >> 2); }
/* The palette byte a DAC value is saved as (its low 6 bits count): the top
   bits repeated into the bottom, so other programs show the real colours
   and pcx_dac_from_file gives the value back. */
constexpr std::uint8_t pcx_dac_to_file(std::uint8_t v) { return vga_dac_to_8bit(static_cast<std::uint8_t>(v & 0x3F)); }
