/* byte_source.cpp - a file's bytes read a window at a time, and measuring
   a stream. */
#include "toolkit/byte_source.h"

#include <sys/types.h>

#include <cerrno>

#include "platform/pc.h"
#include "toolkit/toolkit.h"

namespace {

/* Puts the stream at `offset`; false when it cannot go there. */
bool seek_to(ByteSource* source, std::int64_t offset) {
    // `stream_at` follows every read, so reads that run on from each other never seek. A failed
    // seek leaves it unchanged.
    if (source->stream_at == offset) return true;
    if (::fseeko(source->stream, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    source->stream_at = offset;
    return true;
}

}  // namespace

void open_file_source(ByteSource* source, const char* path) {
    source->stream_at = 0;
    source->stream = pc_dos_open_read(path);
    source->opened = source->stream != nullptr;
    source->error = source->opened ? 0 : errno;
    source->size = source->opened ? stream_length(source->stream) : 0;
}

void close_source(ByteSource* source) {
    // Clearing the pointer makes a second close do nothing and later reads return 0 bytes;
    // `opened` and `size` keep their values.
    if (source->stream) std::fclose(source->stream);
    source->stream = nullptr;
}

const std::uint8_t* source_bytes(ByteSource* source, std::int64_t offset, std::size_t n, std::size_t* got) {
    *got = 0;
    if (!source->stream || offset < 0 || !seek_to(source, offset)) return nullptr;
    // A request for 20000 bytes yields at most 16384, so callers go on from offset + *got, not
    // offset + n.
    if (n > sizeof source->window) n = sizeof source->window;
    *got = std::fread(source->window, 1, n, source->stream);
    // Moves by the bytes really read: with 100 left in the file, a full window's request advances
    // it by 100.
    source->stream_at += static_cast<std::int64_t>(*got);
    return source->window;
}

// Leaves the window alone, so `n` is not capped by its size. It shares `stream_at` with
// source_bytes, so the two may be mixed freely.
std::size_t source_copy(ByteSource* source, std::int64_t offset, std::uint8_t* out, std::size_t n) {
    if (!source->stream || offset < 0 || !seek_to(source, offset)) return 0;
    std::size_t got = std::fread(out, 1, n, source->stream);
    source->stream_at += static_cast<std::int64_t>(got);
    return got;
}

std::int64_t stream_length(std::FILE* stream) {
    // Going back here afterwards is what keeps open_file_source's `stream_at` of 0 true.
    off_t here = ::ftello(stream);
    ::fseeko(stream, 0, SEEK_END);
    off_t length = ::ftello(stream);
    ::fseeko(stream, here, SEEK_SET);
    return length;
}

/* The toolkit's own 32-bit measure, as the programs were given it. */
std::int32_t file_length(std::FILE* stream) { return static_cast<std::int32_t>(stream_length(stream)); }
