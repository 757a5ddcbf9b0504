/* orientation.cpp - reading the EXIF orientation and applying it. */
#include "importer/orientation.h"

#include <cstring>

namespace {

struct TiffReader {
    const std::uint8_t* data;
    std::size_t size;
    bool little;
    bool u16(std::size_t at, unsigned* out) const {
        if (at > size || size - at < 2) return false;
        *out = little ? data[at] | data[at + 1] << 8 : data[at] << 8 | data[at + 1];
        return true;
    }
    bool u32(std::size_t at, std::uint32_t* out) const {
        unsigned a, b;
        if (!u16(at, &a) || !u16(at + 2, &b)) return false;
        *out = little ? (std::uint32_t{b} << 16 | a) : (std::uint32_t{a} << 16 | b);
        return true;
    }
};

}  // namespace

int exif_orientation(const std::uint8_t* app1, std::size_t size) {
    if (size < 6 || std::memcmp(app1, "Exif\0\0", 6) != 0) return 1;
    TiffReader tiff{app1 + 6, size - 6, false};
    if (tiff.size < 8) return 1;
    if (tiff.data[0] == 'I' && tiff.data[1] == 'I')
        tiff.little = true;
    else if (!(tiff.data[0] == 'M' && tiff.data[1] == 'M'))
        return 1;
    unsigned magic, entries;
    std::uint32_t ifd;
    if (!tiff.u16(2, &magic) || magic != 42 || !tiff.u32(4, &ifd) || !tiff.u16(ifd, &entries)) return 1;
    for (unsigned n = 0; n < entries; ++n) {
        std::size_t entry = ifd + 2 + 12 * std::size_t{n};
        unsigned tag, type, value;
        std::uint32_t count;
        if (!tiff.u16(entry, &tag) || !tiff.u16(entry + 2, &type) || !tiff.u32(entry + 4, &count)) return 1;
        if (tag != 0x0112) continue;
        /* One SHORT, held in the first two bytes of the value field. */
        if (type != 3 || count != 1 || !tiff.u16(entry + 8, &value)) return 1;
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

Photo turn_upright(const Photo& photo, int orientation) {
    if (orientation < 2 || orientation > 8) return photo;
    const int w = photo.width, h = photo.height;
    const bool swap = orientation >= 5;
    Photo out;
    out.width = swap ? h : w;
    out.height = swap ? w : h;
    out.rgb.resize(photo.rgb.size());
    /* For each shown pixel (x, y), the stored pixel it comes from. */
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = 0, sy = 0;
            switch (orientation) {
            case 2: sx = w - 1 - x, sy = y; break;              /* mirrored */
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;      /* half turn */
            case 4: sx = x, sy = h - 1 - y; break;              /* mirrored top to bottom */
            case 5: sx = y, sy = x; break;                      /* transposed */
            case 6: sx = y, sy = h - 1 - x; break;              /* turned clockwise to view */
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;      /* transversed */
            case 8: sx = w - 1 - y, sy = x; break;              /* turned anticlockwise to view */
            }
            const std::uint8_t* from = &photo.rgb[(static_cast<std::size_t>(sy) * w + sx) * 3];
            std::uint8_t* to = &out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3];
            to[0] = from[0], to[1] = from[1], to[2] = from[2];
        }
    }
    return out;
}
