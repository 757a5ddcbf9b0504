/* shade_table_file.cpp - the sizes of shade table file the demo reads. */
#include "demo/demo.h"
#include "toolkit/toolkit.h"

bool shade_table_file_size_accepted(std::int64_t size) {
    return size == static_cast<std::int64_t>(shade_file_size) || size == static_cast<std::int64_t>(table_buffer_size);
}

void complete_shade_table(std::uint8_t* table, std::size_t bytes_read) {
    /* The generator's file stops one entry short; colour 255 at level 255
       looks as level 254.  A whole table brings its own last entry. */
    if (bytes_read < table_buffer_size) table[255 * 256 + 255] = table[255 * 256 + 254];
}
