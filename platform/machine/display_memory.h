/* display_memory.h - the 64 KiB at 0xA0000 that mode 0x13 shows.

   The program's thread writes it (the toolkit's display operations, the
   generator's table); the display room copies it out at a publication.
   The first mode13_pixels bytes are the picture, row-major. */
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t pc_display_memory_size = 65536;
extern std::uint8_t pc_display_memory[pc_display_memory_size];
