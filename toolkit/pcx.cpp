/* pcx.cpp - 256-colour PCX pictures.

   The header is skipped; L - 897 bytes from offset 128 are run-length
   decoded (a byte with both top bits set is a count 0..63 for the byte that
   follows; any other byte is one pixel), the palette comes from the last
   768 bytes, entries 0..254 divided by 4.  Unlike the original decoder this
   one is given the buffer's capacity and stops there, so a hostile file
   can neither write past the buffer nor keep the loader busy after it is
   full.  One decoder reads a byte source: decode_pcx gives it the caller's
   bytes, load_pcx a file read in chunks, so a 50 MB file costs no more than
   a valid one. */
#include <cstring>

#include "toolkit/byte_source.h"
#include "toolkit/toolkit.h"

namespace {

constexpr std::int64_t header_size = 128;
constexpr std::int64_t palette_size = 768;
constexpr std::int64_t trailer_size = 769;   /* marker and palette */
/* The original decodes L - 897 bytes: the file less header and trailer. */
constexpr std::int64_t not_pixel_bytes = header_size + trailer_size;
/* Entry 255 is never read from the file. */
constexpr int palette_entries_read = 255;

/* The decoder's place, carried from one chunk of pixel bytes to the next. */
struct RunDecoder {
    RunDecoder(std::uint8_t* buffer, std::size_t room, std::int64_t pixel_bytes)
        : out(buffer), capacity(room), limit(pixel_bytes), full(room == 0) {}

    std::uint8_t* out;
    std::size_t capacity;
    std::size_t written = 0;
    std::int64_t consumed = 0;   /* pixel bytes taken, value bytes included */
    std::int64_t limit;          /* L - 897: decoding runs while consumed < limit */
    int pending_count = -1;      /* a count byte whose value byte is still to come */
    bool full;

    bool done() const { return full || (pending_count < 0 && consumed >= limit); }

    void write(std::uint8_t value, std::size_t n) {
        std::size_t room = capacity - written;
        if (n > room) n = room;
        std::memset(out + written, value, n);
        written += n;
        if (written == capacity) full = true;
    }

    /* Feeds bytes until they run out or decoding is done. */
    void feed(const std::uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        while (i < n && !done()) {
            std::uint8_t b = p[i++];
            ++consumed;
            if (pending_count >= 0) {
                int count = pending_count;
                pending_count = -1;
                write(b, static_cast<std::size_t>(count));
            } else if ((b & 0xC0) == 0xC0) {
                pending_count = b & 0x3F;
            } else {
                write(b, 1);
            }
        }
    }
};

void read_palette(const std::uint8_t* block, Palette palette) {
    for (int i = 0; i < palette_entries_read; ++i)
        for (int c = 0; c < 3; ++c) palette[i][c] = static_cast<std::uint8_t>(block[i * 3 + c] >> 2);
}

/* The one decoder.  Every field of the result is set here. */
PcxLoadResult decode_source(ByteSource* source, std::uint8_t* pixels, std::size_t capacity, Palette palette) {
    PcxLoadResult r;
    r.opened = source->opened;
    r.error = source->error;
    if (!source->opened) return r;
    const std::int64_t L = source->size;
    r.file_size = L;

    std::size_t have;
    const std::uint8_t* header = source_bytes(source, 0, header_size, &have);
    if (have > 3) r.bits_per_pixel = header[3];
    if (have > 65) r.planes = header[65];

    RunDecoder decoder{pixels, capacity, L - not_pixel_bytes};
    for (std::int64_t at = header_size; !decoder.done();) {
        std::size_t n;
        const std::uint8_t* chunk = source_bytes(source, at, static_cast<std::size_t>(-1), &n);
        if (n == 0) break;   /* the file shrank under us: keep what we have */
        decoder.feed(chunk, n);
        at += static_cast<std::int64_t>(n);
    }
    r.pixels_written = decoder.written;
    r.pixel_bytes_consumed = decoder.consumed;
    r.buffer_full = decoder.full;

    if (L >= trailer_size) {
        std::size_t n;
        const std::uint8_t* marker = source_bytes(source, L - trailer_size, 1, &n);
        if (n == 1) r.palette_marker = marker[0];
    }
    if (L >= palette_size) {
        std::size_t n;
        const std::uint8_t* block = source_bytes(source, L - palette_size, palette_entries_read * 3, &n);
        /* A short read (the file changed size) must not half-fill the palette. */
        if (n == palette_entries_read * 3) {
            read_palette(block, palette);
            r.palette_read = true;
        }
    }
    return r;
}

}  // namespace

PcxLoadResult decode_pcx(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels,
                         std::size_t capacity, Palette palette) {
    ByteSource source;
    open_memory_source(&source, data, size);
    return decode_source(&source, pixels, capacity, palette);
}

PcxLoadResult load_pcx(const char* path, std::uint8_t* pixels, std::size_t capacity, Palette palette) {
    ByteSource source;
    open_file_source(&source, path);
    PcxLoadResult r = decode_source(&source, pixels, capacity, palette);
    close_source(&source);
    return r;
}
