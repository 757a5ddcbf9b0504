/* palette_test.cpp - the DAC as the toolkit programs it, and as the emulated
   chip stores it. */
#include <gtest/gtest.h>

#include <utility>

#include "platform/pc.h"
#include "platform/pc_trace.h"
#include "machine/vga.h"
#include "machine/vga_colours.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace {

using PortWrite = std::pair<int, int>;

// Events of other kinds are dropped and the order is kept, so the tests compare the exact sequence
// the chip receives.
std::vector<PortWrite> port_writes(const std::vector<PcTraceEvent>& trace) {
    std::vector<PortWrite> out;
    for (const PcTraceEvent& e : trace)
        if (e.kind == PcTraceEvent::port_write) out.emplace_back(e.port, e.value);
    return out;
}

std::vector<PortWrite> entry_writes(int index, int r, int g, int b) {
    return {{0x3C8, index}, {0x3C9, r}, {0x3C9, g}, {0x3C9, b}};
}

TEST(Palette, SetEntryIsIndexThenRedGreenBlue) {
    reset_pc();
    pc_trace_start();
    set_palette_entry(7, 1, 2, 3);
    EXPECT_EQ(port_writes(pc_trace_stop()), entry_writes(7, 1, 2, 3));
}

// 256 entries of four writes make 1,024. The chip would advance the index by itself, but the order
// checked here has it written again for every entry.
TEST(Palette, UploadSendsTheIndexBeforeEveryEntry) {
    reset_pc();
    Palette p;
    // Values stay within 0 to 63, so the chip's six-bit storage loses nothing and the snapshot can
    // be compared with `p` as it is.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) p[i][c] = static_cast<std::uint8_t>((i * 3 + c) % 64);
    pc_trace_start();
    upload_palette(p);
    std::vector<PortWrite> writes = port_writes(pc_trace_stop());
    std::vector<PortWrite> expected;
    for (int i = 0; i < 256; ++i) {
        auto e = entry_writes(i, p[i][0], p[i][1], p[i][2]);
        expected.insert(expected.end(), e.begin(), e.end());
    }
    EXPECT_EQ(writes, expected);
    VgaDacSnapshot dac;
    vga_dac_snapshot(&dac);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(dac.entries[i][c], p[i][c]) << i << "," << c;
}

struct RampCase {
    unsigned first, last;
    unsigned r0, g0, b0, r1, g1, b1;
    std::vector<PortWrite> expected;
};

class PaletteRamp : public ::testing::TestWithParam<RampCase> {};

TEST_P(PaletteRamp, ProgramsTheDacEntriesOfTheRamp) {
    const RampCase& c = GetParam();
    reset_pc();
    pc_trace_start();
    palette_ramp(c.first, c.last, c.r0, c.g0, c.b0, c.r1, c.g1, c.b1);
    EXPECT_EQ(port_writes(pc_trace_stop()), c.expected);
}

std::vector<PortWrite> join(std::initializer_list<std::vector<PortWrite>> parts) {
    std::vector<PortWrite> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The middle of three entries is half way: 63 x 1 / 2 = 31.5, cut to 31. A first entry above the
// last, 5 to 4, must write nothing to the ports.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteRamp,
    ::testing::Values(
        RampCase{0, 2, 0, 0, 0, 63, 63, 63,
                 join({entry_writes(0, 0, 0, 0), entry_writes(1, 31, 31, 31), entry_writes(2, 63, 63, 63)})},
        /* A falling component is truncated toward zero: 63 - 31 = 32. */
        RampCase{0, 2, 63, 63, 63, 0, 0, 0,
                 join({entry_writes(0, 63, 63, 63), entry_writes(1, 32, 32, 32), entry_writes(2, 0, 0, 0)})},
        RampCase{5, 4, 1, 1, 1, 2, 2, 2, {}},
        /* One entry: the start colour, no division by zero. */
        RampCase{9, 9, 10, 20, 30, 40, 50, 60, entry_writes(9, 10, 20, 30)}));

// Entry 15 is 5 of 10 steps along: 63 x 5 / 10 = 31.5, stored as 31. The last entry must hold the
// end colour exactly.
TEST(Palette, RampMiddleOfTenToTwenty) {
    reset_pc();
    palette_ramp(10, 20, 0, 0, 0, 63, 63, 63);
    VgaDacSnapshot dac;
    vga_dac_snapshot(&dac);
    EXPECT_EQ(dac.entries[15][0], 31);
    EXPECT_EQ(dac.entries[15][1], 31);
    EXPECT_EQ(dac.entries[15][2], 31);
    EXPECT_EQ(dac.entries[20][2], 63);
}

TEST(VgaDac, IndexAdvancesAfterEveryThirdDataWriteAndKeepsSixBits) {
    reset_pc();
    // Nine data writes fill three entries from here: 254 gets 0xFF, 1, 2, then 255 gets 3, 4, 5
    // and 0 gets 6, 7, 8.
    pc_port_write_byte(0x3C8, 254);
    const std::uint8_t data[] = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
    for (std::uint8_t d : data) pc_port_write_byte(0x3C9, d);
    VgaDacSnapshot dac;
    vga_dac_snapshot(&dac);
    EXPECT_EQ(dac.entries[254][0], 0x3F);
    EXPECT_EQ(dac.entries[254][2], 2);
    EXPECT_EQ(dac.entries[255][0], 3);
    EXPECT_EQ(dac.entries[0][0], 6);   /* the index wraps from 255 to 0 */
    EXPECT_EQ(dac.entries[0][2], 8);
    /* A new index restarts the component counter. */
    pc_port_write_byte(0x3C8, 10);
    pc_port_write_byte(0x3C9, 9);
    pc_port_write_byte(0x3C8, 11);
    pc_port_write_byte(0x3C9, 33);
    vga_dac_snapshot(&dac);
    EXPECT_EQ(dac.entries[10][0], 9);
    EXPECT_EQ(dac.entries[11][0], 33);
    // Green of entry 10 was not written: 33 went to the red of entry 11. The 0 relies on reset_pc
    // having cleared the DAC.
    EXPECT_EQ(dac.entries[10][1], 0);
}

// The full 8-bit range must be used: 63 gives 255, not 252, 32 gives 130 (0x82), not 128, and 1
// gives 4. Alpha is 0xFF, so the zeroed entry 0 is opaque black.
TEST(VgaDac, ShownColoursSpreadSixBitsOverEight) {
    VgaDacSnapshot dac{};
    dac.entries[1][0] = 63;
    dac.entries[1][1] = 32;
    dac.entries[1][2] = 1;
    std::uint32_t argb[256];
    vga_dac_to_argb(dac.entries, argb);
    EXPECT_EQ(argb[0], 0xFF000000u);
    EXPECT_EQ(argb[1], 0xFFFF8204u);
}

}  // namespace
