/* orientation.cpp - finding the orientation a photo file records, and
   applying it to the pixels without a second copy of them. */
#include "importer/orientation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolkit/checksums.h"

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

/* Tag 0x0112 of the first directory of a TIFF block ("II" or "MM", 42). */
int tiff_orientation(const std::uint8_t* data, std::size_t size) {
    TiffReader tiff{data, size, false};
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

std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0]; }

/* Segments from SOI up to the first scan. */
int jpeg_orientation(const std::uint8_t* file, std::size_t size) {
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (file[at] != 0xFF) {   /* stray bytes between segments, which libjpeg skips too */
            ++at;
            continue;
        }
        const std::uint8_t marker = file[at + 1];
        if (marker == 0xFF) {   /* fill byte before a marker */
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {   /* no length follows */
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return 1;
        const std::size_t length = std::size_t{file[at + 2]} << 8 | file[at + 3];
        if (length < 2 || length - 2 > size - at - 4) return 1;
        if (marker == 0xE1 && length - 2 >= 5 && std::memcmp(file + at + 4, "Exif\0", 5) == 0)
            return exif_orientation(file + at + 4, length - 2);
        at += 2 + length;
    }
    return 1;
}

/* Chunks after the signature, up to the first IDAT; a chunk whose CRC
   does not match is passed over, as libpng drops a damaged ancillary one. */
int png_orientation(const std::uint8_t* file, std::size_t size) {
    std::size_t at = 8;
    while (size - at >= 12) {
        const std::size_t length = be32(file + at);
        if (length > size - at - 12) return 1;
        const std::uint8_t* type = file + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return 1;
        if (std::memcmp(type, "eXIf", 4) == 0 && png_crc32(type, length + 4) == be32(type + 4 + length))
            return tiff_orientation(type + 4, length);
        at += 12 + length;
    }
    return 1;
}

/* Chunks of an extended ("VP8X") WebP file, within the RIFF size. */
int webp_orientation(const std::uint8_t* file, std::size_t size) {
    size = std::min<std::size_t>(size, std::size_t{le32(file + 4)} + 8);
    if (size < 20 || std::memcmp(file + 12, "VP8X", 4) != 0) return 1;
    std::size_t at = 12;
    while (size - at >= 8) {
        const std::size_t length = le32(file + at + 4);
        if (length > size - at - 8) return 1;
        if (std::memcmp(file + at, "EXIF", 4) == 0) return tiff_orientation(file + at + 8, length);
        at += 8 + length + (length & 1);
        if (at > size) return 1;
    }
    return 1;
}

void swap_pixels(std::uint8_t* a, std::uint8_t* b) {
    std::swap(a[0], b[0]);
    std::swap(a[1], b[1]);
    std::swap(a[2], b[2]);
}

/* Each row back to front. */
void mirror_rows(Photo* photo) {
    const std::size_t w = photo->width;
    for (int y = 0; y < photo->height; ++y) {
        std::uint8_t* row = &photo->rgb[y * w * 3];
        for (std::size_t x = 0; x < w / 2; ++x) swap_pixels(row + 3 * x, row + 3 * (w - 1 - x));
    }
}

/* The rows bottom to top. */
void flip_rows(Photo* photo) {
    const std::size_t row_bytes = std::size_t(photo->width) * 3;
    for (int y = 0, z = photo->height - 1; y < z; ++y, --z)
        std::swap_ranges(&photo->rgb[y * row_bytes], &photo->rgb[y * row_bytes] + row_bytes, &photo->rgb[z * row_bytes]);
}

/* Rows become columns, in place: the pixel at y * w + x belongs at
   x * h + y.  Each cycle of that permutation is followed once, a bit a
   pixel remembering which pixels have reached their place. */
void transpose(Photo* photo) {
    const std::size_t w = photo->width, h = photo->height, count = w * h;
    if (w > 1 && h > 1) {
        std::vector<std::uint64_t> placed((count + 63) / 64);   /* may throw before anything moved */
        auto is_placed = [&](std::size_t i) { return (placed[i >> 6] >> (i & 63)) & 1; };
        std::uint8_t* rgb = photo->rgb.data();
        for (std::size_t start = 1; start + 1 < count; ++start) {
            if (is_placed(start)) continue;
            std::uint8_t carried[3] = {rgb[3 * start], rgb[3 * start + 1], rgb[3 * start + 2]};
            std::size_t i = start;
            do {
                const std::size_t to = (i % w) * h + i / w;
                placed[to >> 6] |= std::uint64_t{1} << (to & 63);
                swap_pixels(carried, rgb + 3 * to);
                i = to;
            } while (i != start);
        }
    }
    std::swap(photo->width, photo->height);
}

}  // namespace

int exif_orientation(const std::uint8_t* app1, std::size_t size) {
    if (size < 6 || std::memcmp(app1, "Exif\0", 5) != 0) return 1;
    return tiff_orientation(app1 + 6, size - 6);
}

int photo_orientation(const std::uint8_t* file, std::size_t size) {
    if (size >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF) return jpeg_orientation(file, size);
    if (size >= 8 && std::memcmp(file, "\x89PNG\r\n\x1a\n", 8) == 0) return png_orientation(file, size);
    if (size >= 12 && std::memcmp(file, "RIFF", 4) == 0 && std::memcmp(file + 8, "WEBP", 4) == 0)
        return webp_orientation(file, size);
    return 1;
}

void place_row_upright(const std::uint8_t* row, int y, int width, int height, int orientation,
                       std::uint8_t* upright) {
    /* The shown place of stored pixel x is first + x * step, in pixels. */
    const std::ptrdiff_t w = width, h = height, shown_width = orientation >= 5 && orientation <= 8 ? h : w;
    std::ptrdiff_t first = y * w, step = 1;
    switch (orientation) {
    case 2: first = y * w + w - 1, step = -1; break;
    case 3: first = (h - 1 - y) * w + w - 1, step = -1; break;
    case 4: first = (h - 1 - y) * w, step = 1; break;
    case 5: first = y, step = shown_width; break;
    case 6: first = h - 1 - y, step = shown_width; break;
    case 7: first = (w - 1) * shown_width + h - 1 - y, step = -shown_width; break;
    case 8: first = (w - 1) * shown_width + y, step = -shown_width; break;
    }
    std::ptrdiff_t at = first;
    for (int x = 0; x < width; ++x, at += step) {
        std::uint8_t* to = upright + at * 3;
        to[0] = row[3 * x], to[1] = row[3 * x + 1], to[2] = row[3 * x + 2];
    }
}

void turn_upright(Photo* photo, int orientation) {
    /* 5..8 are the transposition followed by one of 1..4. */
    if (orientation >= 5 && orientation <= 8) {
        transpose(photo);
        orientation = orientation == 5 ? 1 : orientation == 6 ? 2 : orientation == 7 ? 3 : 4;
    }
    if (orientation == 2 || orientation == 3) mirror_rows(photo);
    if (orientation == 3 || orientation == 4) flip_rows(photo);
}
