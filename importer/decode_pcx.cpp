/* decode_pcx.cpp - a PCX of any size and the usual depths, as a photo.

   Unlike the demo's loader, which takes the pixel bytes as one 320-wide
   stream and never looks at the header, this reads the picture the header
   describes: its size, its planes and the padded length of each plane's
   line.  It is part of the pipeline every build has, since the browser has
   no PCX decoder of its own. */
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "importer/decoders.h"
#include "pcx/pcx_format.h"
#include "pcx/picture_kind.h"

namespace {

/* The sixteen colours of the EGA, for the 4-bit files that leave their
   header's palette empty. */
constexpr std::uint8_t ega_colours[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

constexpr std::size_t header_palette_at = 16;

/* The run-length stream from offset 128 up to `end`, one line at a time;
   a run may go on into the next line, as some writers let it. */
struct LineReader {
    const std::uint8_t* at;
    const std::uint8_t* end;
    bool encoded;
    int pending = 0;
    std::uint8_t value = 0;

    /* Fills `line` with `n` bytes; false when the stream ends first. */
    bool next(std::uint8_t* line, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            if (pending > 0) {
                std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(pending), n - done);
                std::memset(line + done, value, k);
                done += k;
                pending -= static_cast<int>(k);
                continue;
            }
            if (at >= end) return false;
            std::uint8_t b = *at++;
            if (encoded && pcx_is_run(b)) {
                if (at >= end) return false;
                pending = pcx_run_count(b);
                value = *at++;
            } else {
                line[done++] = b;
            }
        }
        return true;
    }
};

/* 1 bit per pixel in 1 to 4 planes, or 2 or 4 bits in one plane: the
   index of pixel x. */
int packed_index(const std::uint8_t* line, std::size_t plane_bytes, int bits, int planes, int x) {
    if (planes == 1) {
        const int per_byte = 8 / bits;
        const int shift = 8 - bits * (x % per_byte + 1);
        return (line[x / per_byte] >> shift) & ((1 << bits) - 1);
    }
    int index = 0;
    for (int p = 0; p < planes; ++p) index |= ((line[p * plane_bytes + x / 8] >> (7 - x % 8)) & 1) << p;
    return index;
}

}  // namespace

bool decode_pcx_photo(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                      std::int64_t max_pixels) {
    const int marker = size >= pcx_trailer_size ? data[size - pcx_trailer_size] : -1;
    const PictureFacts facts = picture_facts(data, size, static_cast<std::int64_t>(size), marker);
    if (facts.kind != PictureKind::pcx) {
        *error = facts.kind == PictureKind::empty   ? std::string("the file is empty")
                 : facts.kind == PictureKind::other ? std::string("not a PCX picture")
                                                    : std::string("a ") + picture_kind_name(facts.kind) + " picture, not a PCX";
        return false;
    }
    const PcxHeader& h = facts.pcx;
    const int bits = h.bits_per_pixel, planes = h.planes;
    const bool palettised = bits == 8 && planes == 1;
    const bool true_colour = bits == 8 && planes == 3;
    const bool few_colours = (bits == 1 && planes >= 1 && planes <= 4) || ((bits == 2 || bits == 4) && planes == 1);
    if (!palettised && !true_colour && !few_colours) {
        *error = "a PCX picture of " + std::to_string(bits) + " bits a pixel in " + std::to_string(planes) +
                 " planes, which quorvel-import does not read (it reads 1, 2, 4, 8 and 24-bit PCX pictures)";
        return false;
    }
    if (palettised && !facts.palette_block) {
        *error = "a PCX picture of 8 bits a pixel without its 256-colour palette (the byte 769 from the end is not 12)";
        return false;
    }
    std::string problem = picture_size_problem(h.width, h.height, max_pixels);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    const std::size_t plane_bytes = static_cast<std::size_t>(h.bytes_per_line);
    if (plane_bytes < (static_cast<std::size_t>(h.width) * bits + 7) / 8) {
        *error = "a damaged PCX header (" + std::to_string(h.bytes_per_line) + " bytes a line for " +
                 std::to_string(h.width) + " pixels of " + std::to_string(bits) + " bits)";
        return false;
    }

    std::uint8_t colours[256][3] = {};
    if (palettised) {
        std::memcpy(colours, data + size - pcx_palette_size, pcx_palette_size);
    } else if (bits == 1 && planes == 1) {
        std::memset(colours[1], 255, 3);
    } else if (few_colours) {
        const std::uint8_t* header_palette = data + header_palette_at;
        bool empty = true;
        for (int i = 0; i < 48; ++i) empty = empty && header_palette[i] == 0;
        std::memcpy(colours, empty ? &ega_colours[0][0] : header_palette, 48);
    }

    Photo decoded;
    std::vector<std::uint8_t> line;
    try {
        line.resize(plane_bytes * static_cast<std::size_t>(planes));
    } catch (const std::bad_alloc&) {
        *error = out_of_memory_problem(h.width, h.height);
        return false;
    }
    if (!allocate_pixels(&decoded, h.width, h.height, 3, error)) return false;
    const std::uint8_t* end = data + (palettised ? size - pcx_trailer_size : size);
    LineReader reader{data + pcx_header_size, end, h.encoding == pcx_encoding_run_length};
    for (int y = 0; y < h.height; ++y) {
        if (!reader.next(line.data(), line.size())) {
            *error = "truncated (" + std::to_string(y) + " of its " + std::to_string(h.height) + " rows)";
            return false;
        }
        std::uint8_t* out = decoded.rgb.data() + static_cast<std::size_t>(y) * h.width * 3;
        for (int x = 0; x < h.width; ++x, out += 3) {
            if (true_colour) {
                for (int c = 0; c < 3; ++c) out[c] = line[c * plane_bytes + x];
            } else {
                const int index = palettised ? line[x] : packed_index(line.data(), plane_bytes, bits, planes, x);
                std::memcpy(out, colours[index], 3);
            }
        }
    }
    *photo = std::move(decoded);
    return true;
}
