/* pcx.cpp - 256-colour PCX pictures from memory and from files.

   The decoding is pcx/'s; here the file is found the DOS way and read a
   window at a time, so a 50 MB file costs no more than a valid one. */
#include "pcx/pcx_decode.h"
#include "toolkit/byte_source.h"
#include "toolkit/toolkit.h"

namespace {

const std::uint8_t* read_file_source(void* context, std::int64_t offset, std::size_t n, std::size_t* got) {
    return source_bytes(static_cast<ByteSource*>(context), offset, n, got);
}

}  // namespace

PcxLoadResult decode_pcx(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels,
                         std::size_t capacity, Palette palette) {
    PcxLoadResult r;
    r.opened = true;
    static_cast<PcxDecodeResult&>(r) = pcx_decode(data, size, pixels, capacity, palette);
    return r;
}

PcxLoadResult load_pcx(const char* path, std::uint8_t* pixels, std::size_t capacity, Palette palette) {
    ByteSource source;
    open_file_source(&source, path);
    PcxLoadResult r;
    r.opened = source.opened;
    r.error = source.error;
    if (source.opened) {
        PcxByteReader reader{read_file_source, &source};
        static_cast<PcxDecodeResult&>(r) = pcx_decode_from(source.size, reader, pixels, capacity, palette);
    }
    close_source(&source);
    return r;
}
