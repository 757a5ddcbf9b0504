/* checksums.h - the two checksums of PNG files and zlib streams, for the
   programs and tools that read or write PNG chunks themselves.  Pure. */
#pragma once

#include <cstddef>
#include <cstdint>

/* PNG's and zlib's CRC-32 (the reflected 0xEDB88320 polynomial) of the
   `size` bytes at `data`. */
std::uint32_t png_crc32(const std::uint8_t* data, std::size_t size);

/* zlib's Adler-32 of the `size` bytes at `data`. */
std::uint32_t zlib_adler32(const std::uint8_t* data, std::size_t size);
