/* table_target.cpp - fuzz target: the raw table loader on any file.

   The input becomes an in-memory file that load_table_file reads into a
   65,536-byte buffer and, again, into a buffer of a small capacity chosen
   from the input's size, each allocated at exactly its size and filled with
   a pattern: the loader must copy min(size, capacity) bytes exactly, report
   the file's real size, and leave every other byte alone. */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_memfd.h"
#include "fuzz/fuzz_pattern.h"
#include "toolkit/toolkit.h"

namespace {

void load_and_check(const std::string& path, const std::uint8_t* data, std::size_t size, std::size_t capacity) {
    std::uint8_t* buffer = static_cast<std::uint8_t*>(std::malloc(capacity ? capacity : 1));
    fuzz_fill_pattern(buffer, capacity);
    TableLoadResult r = load_table_file(path.c_str(), buffer, capacity);
    FUZZ_CHECK(r.opened, "not opened");
    FUZZ_CHECK(r.file_size == static_cast<std::int64_t>(size), "file_size differs");
    std::size_t want = size < capacity ? size : capacity;
    FUZZ_CHECK(r.bytes_read == want, "bytes_read is not min(size, capacity)");
    FUZZ_CHECK(want == 0 || std::memcmp(buffer, data, want) == 0, "bytes differ from the file");
    FUZZ_CHECK(fuzz_holds_pattern(buffer, want, capacity), "a byte past the file's end was written");
    std::free(buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = fuzz_memfd_path(data, size);
    load_and_check(path, data, size, table_buffer_size);
    /* Around the file's own size: shorter, equal and one longer. */
    std::size_t around = size < 65534 ? size : 65534;
    load_and_check(path, data, size, size == 0 ? 0 : (size * 31 + data[0]) % (around + 2));
    return 0;
}
