/* indexed_png.cpp - signature, IHDR, PLTE, one IDAT of stored blocks, IEND. */
#include "generator/indexed_png.h"

#include <cstring>
#include <string>

namespace {

// Builds a PNG in memory by appending to byte vectors. indexed_png() gathers the rows,
// stored_zlib() wraps them uncompressed, and put_chunk() frames each part with its length and CRC,
// using put_be32() for PNG's big-endian numbers.
void put_be32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(std::uint8_t(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>* out, const char* type, const std::vector<std::uint8_t>& body) {
    put_be32(out, std::uint32_t(body.size()));
    // The CRC covers the type and the body but not the length, so the start is noted after the
    // length is written.
    const std::size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), body.begin(), body.end());
    put_be32(out, png_crc32(out->data() + start, out->size() - start));
}

/* A zlib stream of stored blocks holding `raw`. */
std::vector<std::uint8_t> stored_zlib(const std::vector<std::uint8_t>& raw) {
    // A stored block gives its length in 16 bits, so longer data is split: a 256 x 256 picture has
    // 256 x 257 = 65,792 raw bytes, stored as blocks of 65,535 and 257.
    constexpr std::size_t block_most = 65535;
    std::vector<std::uint8_t> z = {0x78, 0x01}; /* deflate, 32K window, no dictionary; check bits */
    std::size_t at = 0;
    // The test comes last so that even empty input yields one block marked final, which a deflate
    // stream needs.
    do {
        const std::size_t n = raw.size() - at < block_most ? raw.size() - at : block_most;
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0); /* BFINAL, BTYPE 00: stored */
        z.push_back(std::uint8_t(n));
        z.push_back(std::uint8_t(n >> 8));
        // The length again as its one's complement, low byte first like the length itself.
        z.push_back(std::uint8_t(~n));
        z.push_back(std::uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    // Taken over the raw bytes, not the blocks, and big-endian unlike the block lengths.
    put_be32(&z, zlib_adler32(raw.data(), raw.size()));
    return z;
}

}  // namespace

std::vector<std::uint8_t> indexed_png(int width, int height, const std::uint8_t* pixels,
                                      const std::uint8_t* palette_rgb, int colours) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> png(signature, signature + 8);
    std::vector<std::uint8_t> header;
    put_be32(&header, std::uint32_t(width));
    put_be32(&header, std::uint32_t(height));
    header.insert(header.end(), {8, 3, 0, 0, 0}); /* 8 bits, indexed, deflate, filter 0, no interlace */
    put_chunk(&png, "IHDR", header);
    put_chunk(&png, "PLTE", std::vector<std::uint8_t>(palette_rgb, palette_rgb + std::size_t(colours) * 3));
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(height) * (std::size_t(width) + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); /* filter: none */
        const std::uint8_t* row = pixels + std::size_t(y) * std::size_t(width);
        raw.insert(raw.end(), row, row + width);
    }
    put_chunk(&png, "IDAT", stored_zlib(raw));
    put_chunk(&png, "IEND", {});
    return png;
}
