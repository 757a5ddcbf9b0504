/* pcx_decode.h - a 256-colour PCX file read the way the programs read it.

   The header is not checked, only noted.  L - 897 bytes from offset 128
   (the file less header and trailer, L its size) are run-length decoded,
   the palette comes from the last 768 bytes, entries 0..254 as DAC values
   (pcx_dac_from_file), entry 255 never read.  Unlike the original decoder
   this one is given the buffer's capacity and stops there, so a hostile
   file can neither write past the buffer nor keep the decoder busy after
   it is full.  Pure: the bytes come from the caller, in memory, whole or a
   piece at a time, so a file on disk costs no more memory than its
   pieces. */
#pragma once

#include <cstddef>
#include <cstdint>

/* What decoding found, for callers that want to know. */
struct PcxDecodeResult {
    std::int64_t file_size = 0;
    std::size_t pixels_written = 0;        /* decoded bytes stored in the buffer */
    std::int64_t pixel_bytes_consumed = 0; /* encoded bytes taken from offset 128 on */
    bool palette_read = false;             /* false: file too short, palette untouched */
    bool buffer_full = false;              /* decoding stopped at the capacity */
    std::uint8_t bits_per_pixel = 0;       /* header byte 3, 0 when the file is shorter */
    std::uint8_t planes = 0;               /* header byte 65, 0 when the file is shorter */
    int palette_marker = -1;               /* byte at L - 769, -1 when there is none */
    std::uint8_t header[128] = {};         /* the file's first bytes, for picture_facts */
    std::size_t header_bytes = 0;          /* how many of them the file had */
};

/* Where the decoder gets a file's bytes: read(context, offset, n, &got)
   returns where up to `n` bytes from `offset` on are and sets got to their
   count, which may be smaller (a piece of the file, its end, or a file
   that shrank) and is 0 past the end.  The bytes stay valid until the next
   call. */
struct PcxByteReader {
    const std::uint8_t* (*read)(void* context, std::int64_t offset, std::size_t n, std::size_t* got);
    void* context;
};

/* Decodes the file of `size` bytes that `reader` gives into `pixels`, up to
   `capacity` bytes (a count byte may take the palette marker as its value);
   nothing is written past the decoded bytes.  When size >= 768, entries
   0..254 of `palette` get the last 768 bytes as DAC values and entry 255 is
   left alone; a shorter file, or a palette read short, leaves `palette`
   untouched.  Asks for the header, the pixel bytes, the marker and the
   palette in that order, and takes each in whatever pieces the reader
   hands out; a piece of 0 bytes ends that part. */
PcxDecodeResult pcx_decode_from(std::int64_t size, PcxByteReader reader, std::uint8_t* pixels,
                                std::size_t capacity, std::uint8_t palette[256][3]);

/* pcx_decode_from on the `size` bytes at `data`. */
PcxDecodeResult pcx_decode(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels, std::size_t capacity,
                           std::uint8_t palette[256][3]);
