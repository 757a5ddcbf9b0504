/* pcx_decode.cpp - the one PCX decoder, over bytes handed to it in pieces. */
#include "pcx/pcx_decode.h"

#include <cstring>

#include "pcx/pcx_format.h"

namespace {

constexpr std::int64_t header_size = static_cast<std::int64_t>(pcx_header_size);
constexpr std::int64_t palette_size = static_cast<std::int64_t>(pcx_palette_size);
constexpr std::int64_t trailer_size = static_cast<std::int64_t>(pcx_trailer_size);
/* The original decodes L - 897 bytes: the file less header and trailer. */
constexpr std::int64_t not_pixel_bytes = header_size + trailer_size;
/* Entry 255 is never read from the file. */
constexpr int palette_entries_read = 255;

/* The decoder's place, carried from one piece of pixel bytes to the next. */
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
            } else if (pcx_is_run(b)) {
                pending_count = pcx_run_count(b);
            } else {
                write(b, 1);
            }
        }
    }
};

/* Copies up to `n` bytes from `offset` on into `out`, piece by piece;
   returns how many the reader had. */
std::size_t gather(PcxByteReader reader, std::int64_t offset, std::uint8_t* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        std::size_t got;
        const std::uint8_t* piece = reader.read(reader.context, offset + static_cast<std::int64_t>(done), n - done, &got);
        if (got == 0) break;
        std::memcpy(out + done, piece, got);
        done += got;
    }
    return done;
}

void read_palette(const std::uint8_t* block, std::uint8_t palette[256][3]) {
    for (int i = 0; i < palette_entries_read; ++i)
        for (int c = 0; c < 3; ++c) palette[i][c] = pcx_dac_from_file(block[i * 3 + c]);
}

struct MemoryBytes {
    const std::uint8_t* data;
    std::int64_t size;
};

const std::uint8_t* read_memory(void* context, std::int64_t offset, std::size_t n, std::size_t* got) {
    const MemoryBytes* bytes = static_cast<const MemoryBytes*>(context);
    *got = 0;
    if (offset < 0 || offset >= bytes->size) return nullptr;
    std::size_t left = static_cast<std::size_t>(bytes->size - offset);
    *got = n < left ? n : left;
    return bytes->data + offset;
}

}  // namespace

PcxDecodeResult pcx_decode_from(std::int64_t size, PcxByteReader reader, std::uint8_t* pixels,
                                std::size_t capacity, std::uint8_t palette[256][3]) {
    PcxDecodeResult r;
    const std::int64_t L = size;
    r.file_size = L;

    static_assert(sizeof r.header == pcx_header_size);
    const std::size_t have = r.header_bytes = gather(reader, 0, r.header, sizeof r.header);
    if (have > pcx_bits_per_pixel_at) r.bits_per_pixel = r.header[pcx_bits_per_pixel_at];
    if (have > pcx_planes_at) r.planes = r.header[pcx_planes_at];

    RunDecoder decoder{pixels, capacity, L - not_pixel_bytes};
    for (std::int64_t at = header_size; !decoder.done();) {
        std::size_t n;
        const std::uint8_t* piece = reader.read(reader.context, at, static_cast<std::size_t>(-1), &n);
        if (n == 0) break;   /* the file shrank under us: keep what we have */
        decoder.feed(piece, n);
        at += static_cast<std::int64_t>(n);
    }
    r.pixels_written = decoder.written;
    r.pixel_bytes_consumed = decoder.consumed;
    r.buffer_full = decoder.full;

    std::uint8_t marker;
    if (L >= trailer_size && gather(reader, L - trailer_size, &marker, 1) == 1) r.palette_marker = marker;
    std::uint8_t block[palette_entries_read * 3];
    /* A short read (the file changed size) must not half-fill the palette. */
    if (L >= palette_size && gather(reader, L - palette_size, block, sizeof block) == sizeof block) {
        read_palette(block, palette);
        r.palette_read = true;
    }
    return r;
}

PcxDecodeResult pcx_decode(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels, std::size_t capacity,
                           std::uint8_t palette[256][3]) {
    MemoryBytes bytes{data, static_cast<std::int64_t>(size)};
    return pcx_decode_from(bytes.size, PcxByteReader{read_memory, &bytes}, pixels, capacity, palette);
}
