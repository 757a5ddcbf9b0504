/* snapshot_target.cpp - fuzz target: the snapshot picture reads back exactly.

   The input gives a palette (its first 768 bytes, 6-bit values) and the
   pixels of a 320 x 200 picture (the rest, repeated to fill the picture).
   encode_pcx_picture must give a file that the programs' decoder turns
   back into exactly those 64,000 pixels and palette entries 0..254, with the
   marker 12 before the palette, and whose runs never cross the end of a
   line, as other programs that read PCX files expect. */
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "pcx/pcx_decode.h"
#include "pcx/pcx_encode.h"
#include "toolkit/toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t palette[256][3] = {};
    std::size_t palette_bytes = size < 768 ? size : 768;
    for (std::size_t i = 0; i < palette_bytes; ++i) (&palette[0][0])[i] = data[i] & 0x3F;
    std::vector<std::uint8_t> pixels(surface_pixels, 0);
    if (size > 768)
        for (std::size_t i = 0; i < surface_pixels; ++i) pixels[i] = data[768 + i % (size - 768)];

    std::vector<std::uint8_t> file = encode_pcx_picture(pixels.data(), surface_width, surface_height, palette);
    FUZZ_CHECK(file.size() >= 128 + 769, "file too short");
    FUZZ_CHECK(file[file.size() - 769] == 12, "no palette marker");
    FUZZ_CHECK(file[3] == 8 && file[65] == 1, "not 8 bits in one plane");

    /* Runs stay within their line of 320 bytes. */
    std::size_t at = 128;
    const std::size_t end = file.size() - 769;
    for (int line = 0; line < 200; ++line) {
        std::size_t filled = 0;
        while (filled < surface_width) {
            FUZZ_CHECK(at < end, "the stream ends inside a line");
            std::uint8_t b = file[at++];
            std::size_t n = 1;
            if ((b & 0xC0) == 0xC0) {
                n = b & 0x3F;
                FUZZ_CHECK(at < end, "a count byte without its value");
                ++at;
            }
            FUZZ_CHECK(filled + n <= 320, "a run crosses the end of a line");
            filled += n;
        }
    }
    FUZZ_CHECK(at == end, "bytes after the last line");

    std::vector<std::uint8_t> decoded(surface_buffer_size, 0);
    Palette back = {};
    PcxDecodeResult r = pcx_decode(file.data(), file.size(), decoded.data(), decoded.size(), back);
    FUZZ_CHECK(r.pixels_written == surface_pixels, "does not decode to 64000 pixels");
    FUZZ_CHECK(std::memcmp(decoded.data(), pixels.data(), surface_pixels) == 0, "pixels differ");
    FUZZ_CHECK(std::memcmp(back, palette, 255 * 3) == 0, "palette entries 0..254 differ");
    return 0;
}
