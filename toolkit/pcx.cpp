/* pcx.cpp - 256-colour PCX pictures and raw table files.

   The header is skipped; L - 897 bytes from offset 128 are run-length
   decoded (a byte with both top bits set is a count 0..63 for the byte that
   follows; any other byte is one pixel), the palette comes from the last
   768 bytes, entries 0..254 divided by 4.  Unlike the original decoder this
   one is given the buffer's capacity and stops there, so a hostile file
   can neither write past the buffer nor keep the loader busy after it is
   full.  Decoding runs on bytes in memory; the file loader feeds it the file
   in chunks, so a 50 MB file costs no more than a valid one. */
#include <sys/types.h>

#include <cerrno>
#include <cstring>

#include "platform/pc.h"
#include "toolkit/toolkit.h"

namespace {

constexpr std::int64_t header_size = 128;
constexpr std::int64_t palette_size = 768;
constexpr std::int64_t trailer_size = 769;   /* marker and palette */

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

    /* Feeds bytes; returns how many were used. */
    std::size_t feed(const std::uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        while (i < n && !done()) {
            std::uint8_t b = p[i++];
            if (pending_count >= 0) {
                ++consumed;
                int count = pending_count;
                pending_count = -1;
                write(b, static_cast<std::size_t>(count));
            } else {
                ++consumed;
                if ((b & 0xC0) == 0xC0)
                    pending_count = b & 0x3F;
                else
                    write(b, 1);
            }
        }
        return i;
    }
};

void read_palette(const std::uint8_t* block, Palette palette) {
    for (int i = 0; i < 255; ++i)
        for (int c = 0; c < 3; ++c) palette[i][c] = static_cast<std::uint8_t>(block[i * 3 + c] >> 2);
}

/* file_length for files of any size: the loaders must not be fooled by a
   length past 2 GB. */
std::int64_t stream_length(std::FILE* stream) {
    off_t here = ::ftello(stream);
    ::fseeko(stream, 0, SEEK_END);
    off_t length = ::ftello(stream);
    ::fseeko(stream, here, SEEK_SET);
    return length;
}

void note_header(PcxLoadResult* r, const std::uint8_t* header, std::size_t have) {
    if (have > 3) r->bits_per_pixel = header[3];
    if (have > 65) r->planes = header[65];
}

}  // namespace

PcxLoadResult decode_pcx(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels,
                         std::size_t capacity, Palette palette) {
    PcxLoadResult r;
    r.opened = true;
    const std::int64_t L = static_cast<std::int64_t>(size);
    r.file_size = L;
    note_header(&r, data, size);
    if (L >= trailer_size) r.palette_marker = data[L - trailer_size];
    RunDecoder decoder{pixels, capacity, L - 897};
    if (L > header_size) decoder.feed(data + header_size, size - header_size);
    r.pixels_written = decoder.written;
    r.pixel_bytes_consumed = decoder.consumed;
    r.buffer_full = decoder.full;
    if (L >= palette_size) {
        read_palette(data + (L - palette_size), palette);
        r.palette_read = true;
    }
    return r;
}

PcxLoadResult load_pcx(const char* path, std::uint8_t* pixels, std::size_t capacity, Palette palette) {
    PcxLoadResult r;
    std::FILE* f = pc_dos_open_read(path);
    if (!f) {
        r.error = errno;
        return r;
    }
    r.opened = true;
    const std::int64_t L = stream_length(f);
    r.file_size = L;

    std::uint8_t header[header_size];
    std::size_t have = std::fread(header, 1, sizeof header, f);
    note_header(&r, header, have);

    RunDecoder decoder{pixels, capacity, L - 897};
    if (std::fseek(f, header_size, SEEK_SET) == 0) {
        std::uint8_t chunk[16384];
        while (!decoder.done()) {
            std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
            if (n == 0) break;   /* the file shrank under us: keep what we have */
            decoder.feed(chunk, n);
        }
    }
    r.pixels_written = decoder.written;
    r.pixel_bytes_consumed = decoder.consumed;
    r.buffer_full = decoder.full;

    if (L >= trailer_size && ::fseeko(f, L - trailer_size, SEEK_SET) == 0) {
        int marker = std::fgetc(f);
        if (marker != EOF) r.palette_marker = marker;
    }
    if (L >= palette_size && ::fseeko(f, L - palette_size, SEEK_SET) == 0) {
        std::uint8_t block[palette_size];
        /* A short read (the file changed size) must not half-fill the palette. */
        if (std::fread(block, 1, 765, f) == 765) {
            read_palette(block, palette);
            r.palette_read = true;
        }
    }
    std::fclose(f);
    return r;
}

std::int32_t file_length(std::FILE* stream) {
    long here = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    long length = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    return static_cast<std::int32_t>(length);
}

TableLoadResult load_table_file(const char* path, std::uint8_t* buffer, std::size_t capacity) {
    TableLoadResult r;
    std::FILE* f = pc_dos_open_read(path);
    if (!f) {
        r.error = errno;
        return r;
    }
    r.opened = true;
    const std::int64_t L = stream_length(f);
    r.file_size = L;
    std::fseek(f, 0, SEEK_SET);
    std::size_t want = L > 0 ? static_cast<std::size_t>(L) : 0;
    if (want > capacity) want = capacity;
    r.bytes_read = std::fread(buffer, 1, want, f);
    std::fclose(f);
    return r;
}
