/* table_file.cpp - raw table files: as many of the file's bytes as fit,
   straight into the caller's buffer, with no header and no checks; the
   callers judge the size the result reports. */
#include "toolkit/byte_source.h"
#include "toolkit/toolkit.h"

TableLoadResult load_table_file(const char* path, std::uint8_t* buffer, std::size_t capacity) {
    ByteSource source;
    open_file_source(&source, path);
    TableLoadResult r;
    r.opened = source.opened;
    r.error = source.error;
    if (source.opened) {
        r.file_size = source.size;
        std::size_t want = source.size > 0 ? static_cast<std::size_t>(source.size) : 0;
        if (want > capacity) want = capacity;
        r.bytes_read = source_copy(&source, 0, buffer, want);
    }
    close_source(&source);
    return r;
}
