/* shade_table_file_test.cpp - the shade table files the demo reads: the
   generator's 65,535 bytes, whose missing last entry repeats level 254,
   and a whole 65,536-byte table, whose last byte is used as it stands;
   every other size is refused. */
#include <gtest/gtest.h>

#include <vector>

#include "demo/demo.h"
#include "toolkit/toolkit.h"

namespace {

TEST(ShadeTableFile, OnlyTheTwoSizesAreAccepted) {
    struct Row {
        std::int64_t size;
        bool accepted;
    };
    for (Row row : {Row{0, false}, Row{65534, false}, Row{65535, true}, Row{65536, true}, Row{65537, false},
                    Row{10 << 20, false}, Row{-1, false}})
        EXPECT_EQ(shade_table_file_size_accepted(row.size), row.accepted) << row.size << " bytes";
}

TEST(ShadeTableFile, TheLastEntryComesFromTheFileOnlyWhenItHoldsIt) {
    struct Row {
        std::size_t bytes_read;
        std::uint8_t last_entry;
    };
    for (Row row : {Row{65535, 0x54}, Row{65536, 0xEE}}) {
        std::vector<std::uint8_t> table(table_buffer_size, 0);
        table[255 * 256 + 254] = 0x54;
        table[255 * 256 + 255] = 0xEE;   /* what a whole file's last byte put there */
        complete_shade_table(table.data(), row.bytes_read);
        EXPECT_EQ(table[255 * 256 + 255], row.last_entry) << row.bytes_read << " bytes read";
        EXPECT_EQ(table[255 * 256 + 254], 0x54);
    }
}

}  // namespace
