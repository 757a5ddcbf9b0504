/* pcx_target.cpp - fuzz target: PCX decoding, in memory and from a file.

   Every input is decoded by pcx_decode into a 65,535-byte picture buffer
   and a palette, both filled with a pattern first.  The result is checked
   byte for byte against a plain reading of the format written here from
   the rules (unbounded, then cut at the capacity): every written byte must
   be the decoded one, every byte past pixels_written must still hold the
   pattern, and the palette must hold the file's colours / 4 or be left
   alone.  The same input decoded with a small capacity taken from header
   bytes the decoder ignores (x and y minimum) must give a prefix of the
   same picture, into a buffer of exactly that size so AddressSanitizer
   sees a write past it.  Finally load_pcx reads the input as a file and
   must agree with pcx_decode in every field. */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_memfd.h"
#include "fuzz/fuzz_pattern.h"
#include "pcx/pcx_decode.h"
#include "toolkit/toolkit.h"

namespace {

struct Expected {
    std::vector<std::uint8_t> pixels;   /* at most `capacity` bytes */
    bool full = false;
    std::int64_t consumed = 0;          /* encoded bytes taken */
};

Expected reference_decode(const std::uint8_t* data, std::size_t size, std::size_t capacity) {
    Expected e;
    const std::int64_t limit = static_cast<std::int64_t>(size) - 897;
    std::int64_t consumed = 0;
    while (consumed < limit && e.pixels.size() < capacity) {
        std::uint8_t b = data[128 + consumed++];
        if ((b & 0xC0) == 0xC0) {
            std::uint8_t v = data[128 + consumed++];
            e.pixels.insert(e.pixels.end(), b & 0x3F, v);
        } else {
            e.pixels.push_back(b);
        }
    }
    if (e.pixels.size() >= capacity) {
        e.pixels.resize(capacity);
        e.full = true;
    }
    e.consumed = consumed;
    return e;
}

void check_pixels(const PcxDecodeResult& r, const Expected& e, const std::uint8_t* buffer, std::size_t capacity) {
    FUZZ_CHECK(r.pixels_written <= capacity, "pixels_written beyond the capacity");
    FUZZ_CHECK(r.pixels_written == e.pixels.size(), "pixels_written differs from the reference");
    FUZZ_CHECK(r.buffer_full == e.full, "buffer_full differs from the reference");
    FUZZ_CHECK(r.pixel_bytes_consumed == e.consumed, "pixel_bytes_consumed differs from the reference");
    FUZZ_CHECK(r.pixels_written == 0 || std::memcmp(buffer, e.pixels.data(), r.pixels_written) == 0,
               "decoded bytes differ from the reference");
    FUZZ_CHECK(fuzz_holds_pattern(buffer, r.pixels_written, capacity), "a byte past pixels_written was written");
}

void check_palette(const PcxDecodeResult& r, const std::uint8_t* data, std::size_t size, const Palette palette) {
    FUZZ_CHECK(r.palette_read == (size >= 768), "palette_read differs from the file's size");
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) {
            std::uint8_t want = fuzz_pattern()[i * 3 + c];
            if (r.palette_read && i < 255) want = static_cast<std::uint8_t>(data[size - 768 + i * 3 + c] >> 2);
            FUZZ_CHECK(palette[i][c] == want, "palette entry differs");
        }
}

void check_header_fields(const PcxDecodeResult& r, const std::uint8_t* data, std::size_t size) {
    FUZZ_CHECK(r.file_size == static_cast<std::int64_t>(size), "file_size differs");
    FUZZ_CHECK(r.bits_per_pixel == (size > 3 ? data[3] : 0), "bits_per_pixel differs");
    FUZZ_CHECK(r.planes == (size > 65 ? data[65] : 0), "planes differs");
    FUZZ_CHECK(r.palette_marker == (size >= 769 ? data[size - 769] : -1), "palette_marker differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t capacity = surface_buffer_size;
    Expected expected = reference_decode(data, size, capacity);

    std::uint8_t* pixels = static_cast<std::uint8_t*>(std::malloc(capacity));
    Palette palette;
    fuzz_fill_pattern(pixels, capacity);
    fuzz_fill_pattern(&palette[0][0], sizeof palette);
    PcxDecodeResult r = pcx_decode(data, size, pixels, capacity, palette);
    check_header_fields(r, data, size);
    check_pixels(r, expected, pixels, capacity);
    check_palette(r, data, size, palette);

    /* A small capacity: the same picture, cut short. */
    std::size_t small = size >= 6 ? static_cast<std::size_t>(data[4] | (data[5] << 8)) % 2048 : 0;
    std::uint8_t* few = static_cast<std::uint8_t*>(std::malloc(small ? small : 1));
    fuzz_fill_pattern(few, small);
    Palette scratch;
    fuzz_fill_pattern(&scratch[0][0], sizeof scratch);
    PcxDecodeResult cut = pcx_decode(data, size, few, small, scratch);
    check_pixels(cut, reference_decode(data, size, small), few, small);
    check_palette(cut, data, size, scratch);
    std::free(few);

    /* The file loader reads in chunks; it must agree with the decoder. */
    std::string path = fuzz_memfd_path(data, size);
    std::uint8_t* loaded = static_cast<std::uint8_t*>(std::malloc(capacity));
    fuzz_fill_pattern(loaded, capacity);
    fuzz_fill_pattern(&scratch[0][0], sizeof scratch);
    PcxLoadResult f = load_pcx(path.c_str(), loaded, capacity, scratch);
    FUZZ_CHECK(f.opened, "not opened");
    check_header_fields(f, data, size);
    check_pixels(f, expected, loaded, capacity);
    check_palette(f, data, size, scratch);
    std::free(loaded);

    std::free(pixels);
    return 0;
}
