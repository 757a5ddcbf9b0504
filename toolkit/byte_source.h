/* byte_source.h - the bytes of a file to decode, in memory or on disk.

   The loaders see a file as `size` bytes at offsets 0..size-1, whether the
   caller already holds them or they are read from disk a piece at a time,
   so each format is decoded by one function whatever the bytes came from.
   A file is measured once, when it is opened; if it changes size later the
   reads simply return fewer bytes, and the decoders must cope with that. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ByteSource {
    bool opened = false;
    int error = 0;                       /* errno when the file could not be opened */
    std::int64_t size = 0;               /* as measured on opening */
    const std::uint8_t* bytes = nullptr; /* in memory: all `size` of them */
    std::FILE* stream = nullptr;         /* on disk: read through `window` */
    std::int64_t stream_at = 0;          /* the stream's position, to skip needless seeks */
    std::uint8_t window[16384];          /* the most a single read from disk returns */
};

/* Makes *source stand for the `size` bytes at `data`, which must stay put
   while it is used.  Opened, no error. */
void open_memory_source(ByteSource* source, const std::uint8_t* data, std::size_t size);

/* Opens `path` for reading the way DOS finds it (pc_dos_open_read) and
   measures it.  On failure *source is not opened and `error` holds errno;
   else the stream is at offset 0.  Close with close_source. */
void open_file_source(ByteSource* source, const char* path);

/* Closes the stream of a file source; nothing for a memory source or one
   that never opened. */
void close_source(ByteSource* source);

/* Up to `n` bytes from `offset` on, without copying them where possible:
   returns where they are and sets *got to their count, which is smaller at
   the end of the bytes, after a failed read or seek, and for a file source
   never more than the window.  *got is 0 past the end.  The bytes stay
   valid until the next call on the same source. */
const std::uint8_t* source_bytes(ByteSource* source, std::int64_t offset, std::size_t n, std::size_t* got);

/* Copies up to `n` bytes from `offset` on into `out` in one read, straight
   from the file for a file source; returns how many were copied. */
std::size_t source_copy(ByteSource* source, std::int64_t offset, std::uint8_t* out, std::size_t n);

/* The stream's length in bytes (-1 when it cannot be told), its position
   left where it was.  Files past 2 GB are measured right. */
std::int64_t stream_length(std::FILE* stream);
