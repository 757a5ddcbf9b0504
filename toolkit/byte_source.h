/* byte_source.h - the bytes of a file on disk, found the DOS way.

   The loaders see a file as `size` bytes at offsets 0..size-1, read from
   disk a piece at a time, so a decoder that takes its bytes in pieces
   (pcx_decode_from) reads a file in no more memory than one window.  A
   file is measured once, when it is opened; if it changes size later the
   reads simply return fewer bytes, and the decoders must cope with that. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ByteSource {
    bool opened = false;
    int error = 0;                       /* errno when the file could not be opened */
    std::int64_t size = 0;               /* as measured on opening */
    std::FILE* stream = nullptr;         /* read through `window` */
    std::int64_t stream_at = 0;          /* the stream's position, to skip needless seeks */
    std::uint8_t window[16384];          /* the most a single read from disk returns */
};

/* Opens `path` for reading the way DOS finds it (pc_dos_open_read) and
   measures it.  On failure *source is not opened and `error` holds errno;
   else the stream is at offset 0.  Close with close_source. */
void open_file_source(ByteSource* source, const char* path);

/* Closes the stream; nothing for a source that never opened. */
void close_source(ByteSource* source);

/* Up to `n` bytes from `offset` on, read into the window: returns where
   they are and sets *got to their count, which is smaller at the end of
   the file, after a failed read or seek, and never more than the window.
   *got is 0 past the end or for a source that never opened.  The bytes
   stay valid until the next call on the same source. */
const std::uint8_t* source_bytes(ByteSource* source, std::int64_t offset, std::size_t n, std::size_t* got);

/* Copies up to `n` bytes from `offset` on into `out` in one read, straight
   from the file; returns how many were copied (0 for a source that never
   opened). */
std::size_t source_copy(ByteSource* source, std::int64_t offset, std::uint8_t* out, std::size_t n);

/* The stream's length in bytes (-1 when it cannot be told), its position
   left where it was.  Files past 2 GB are measured right. */
std::int64_t stream_length(std::FILE* stream);
