/* font_test.cpp - text, numbers and the statistics overlay.

   The tests draw with a marker font: every cell carries two pixels that
   name its code, so reading a drawn cell back tells which cell of the sheet
   was copied where.  Code 127's cell is all zeros, for transparency. */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "display/snapshot.h"
#include "machine/vga.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace {

// Checks the text side of the toolkit: loading the font sheet, drawing glyphs, strings and signed
// numbers at a cursor, and the three-line statistics overlay. The fixture writes a picture of
// marker cells to a temporary folder, lets font_init load it into the global toolkit_state, and
// gives each test a zeroed surface. Tests draw into that surface and decode it with code_at and
// text_at, so they compare character codes rather than glyph shapes. Because the sheet and cursor
// live in global state, each test starts from a wiped state and frees the sheet at its end.
constexpr std::uint8_t body = 250;
constexpr int blank_code = 127;   /* DEL: not in any text the tests draw */

/* Cell of code c: pixel (0, 0) is 1 + c / 128, pixel (1, 0) is 1 + c % 128,
   a 3 x 3 body below them; column 5 and row 5 stay 0. */
std::vector<std::uint8_t> marker_sheet() {
    // Markers start at 1 because 0 means transparent, so even code 0 leaves a trace. The second
    // one reaches at most 128 and so can't be mistaken for the body value 250.
    std::vector<std::uint8_t> sheet(surface_pixels, 0);
    for (int c = 0; c < 256; ++c) {
        if (c == blank_code) continue;
        // The sheet holds 53 cells of 6 pixels per row. Code 200 is in column 41 of row 3, so its
        // cell starts at pixel (246, 18).
        int left = 6 * (c % 53), top = 6 * (c / 53);
        sheet[top * surface_width + left] = static_cast<std::uint8_t>(1 + c / 128);
        sheet[top * surface_width + left + 1] = static_cast<std::uint8_t>(1 + c % 128);
        for (int y = 2; y < 5; ++y)
            for (int x = 2; x < 5; ++x) sheet[(top + y) * surface_width + left + x] = body;
    }
    return sheet;
}

// All components stay within 0..63, the range of a VGA DAC entry. Entry 255 comes out as 63, 61,
// 0, which lets a test tell whether it was taken from the picture.
void font_palette(Palette pal) {
    for (int i = 0; i < 256; ++i) {
        pal[i][0] = static_cast<std::uint8_t>(i % 64);
        pal[i][1] = static_cast<std::uint8_t>((i * 3) % 64);
        pal[i][2] = static_cast<std::uint8_t>(63 - i % 64);
    }
}

/* Runs font_init in `folder` and comes back. */
void font_init_in(const std::string& folder) {
    // font_init looks for font.pcx in the current folder, hence the switch around the call. The
    // old folder is put back so later relative paths are unaffected.
    auto here = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    font_init();
    std::filesystem::current_path(here);
}

/* The sheet is the tests' to release: the state is wiped between tests. */
void release_sheet() {
    std::free(toolkit_state.font_sheet);
    // Clearing the pointer makes a second release harmless, since free accepts null.
    toolkit_state.font_sheet = nullptr;
}

/* The code whose cell was drawn at text cell (column, row), or -1. */
int code_at(const std::vector<std::uint8_t>& surface, int column, int row, std::uint8_t background) {
    // Text lines are 8 pixels apart although cells are 6 high, while columns are 6 apart. For 'A'
    // the two pixels read 1 and 66, which gives 0 * 128 + 65. The background must not be a marker
    // value of the cell being read.
    int p = 8 * row * surface_width + 6 * column;
    int high = surface[p], low = surface[p + 1];
    if (high == background || low == background) return -1;
    return (high - 1) * 128 + (low - 1);
}

/* The codes drawn on text line `row` from `column` on, up to the first
   undrawn cell, as a string. */
std::string text_at(const std::vector<std::uint8_t>& surface, int column, int row) {
    std::string s;
    // Spaces have markers too, so they are kept in the string and don't end it. Code 127 leaves
    // nothing behind and would end it like an undrawn cell.
    for (int c = column; c < 53; ++c) {
        int code = code_at(surface, c, row, 0);
        if (code < 0) break;
        s += static_cast<char>(code);
    }
    return s;
}

class Font : public ::testing::Test {
protected:
    void SetUp() override {
        reset_pc();
        // Wiped before font_init runs, so whatever a test finds was set by font_init. The wipe
        // also drops the sheet pointer, which is why TearDown has to free the sheet first.
        std::memset(&toolkit_state, 0, sizeof toolkit_state);
        Palette pal;
        font_palette(pal);
        std::vector<std::uint8_t> sheet = marker_sheet();
        write_bytes(dir.file("font.pcx"), encode_pcx_picture(sheet.data(), surface_width, surface_height, pal));
        font_init_in(dir.path);
    }
    void TearDown() override { release_sheet(); }
    TempFolder dir;
    std::vector<std::uint8_t> surface = std::vector<std::uint8_t>(surface_buffer_size, 0);
};

}  // namespace

TEST_F(Font, InitLoadsSheetAndPaletteAndResetsTheState) {
    std::vector<std::uint8_t> sheet = marker_sheet();
    ASSERT_NE(toolkit_state.font_sheet, nullptr);
    EXPECT_EQ(0, std::memcmp(toolkit_state.font_sheet, sheet.data(), sheet.size()));
    // The buffer is longer than the picture, and the part behind the last pixel must read as zero.
    for (std::size_t i = surface_pixels; i < surface_buffer_size; ++i) ASSERT_EQ(toolkit_state.font_sheet[i], 0) << i;

    /* A second start-up: fresh sheet, cursor and clocks back to 0. */
    toolkit_state.cursor_column = 7;
    toolkit_state.cursor_row = 9;
    toolkit_state.stats_clock = 1234;
    toolkit_state.stats_prev_clock = 99;
    toolkit_state.font_columns = toolkit_state.font_rows = 1;
    font_init_in(dir.path);
    EXPECT_EQ(toolkit_state.font_columns, 53);
    EXPECT_EQ(toolkit_state.font_rows, 33);
    EXPECT_EQ(toolkit_state.cursor_column, 0);
    EXPECT_EQ(toolkit_state.cursor_row, 0);
    EXPECT_EQ(toolkit_state.stats_clock, 0);
    EXPECT_EQ(toolkit_state.stats_prev_clock, 0);
    EXPECT_EQ(0, std::memcmp(toolkit_state.font_sheet, sheet.data(), sheet.size()));

    Palette pal;
    font_palette(pal);
    EXPECT_EQ(0, std::memcmp(toolkit_state.palette, pal, 255 * 3)) << "entries 0..254 from the font picture";
    // The picture has red 63 in entry 255 and SetUp left 0 there, so a 0 shows that the entry was
    // not copied.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(toolkit_state.palette[255][c], 0) << "entry 255 keeps its value";
    VgaDacSnapshot dac;
    vga_dac_snapshot(&dac);
    EXPECT_EQ(0, std::memcmp(dac.entries, toolkit_state.palette, sizeof(Palette))) << "palette programmed";
}

TEST(FontWithoutFile, SheetStaysBlankAndTheStateIsSet) {
    reset_pc();
    std::memset(&toolkit_state, 0, sizeof toolkit_state);
    // A recognisable value that must survive, since without a picture there is no palette to load.
    toolkit_state.palette[3][0] = 21;
    TempFolder empty;
    testing::internal::CaptureStderr();
    font_init_in(empty.path);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("font.pcx"), std::string::npos) << err;
    ASSERT_NE(toolkit_state.font_sheet, nullptr);
    for (std::size_t i = 0; i < surface_buffer_size; ++i) ASSERT_EQ(toolkit_state.font_sheet[i], 0) << i;
    EXPECT_EQ(toolkit_state.palette[3][0], 21);
    EXPECT_EQ(toolkit_state.font_columns, 53);
    /* Text then draws nothing but still moves the cursor. */
    std::vector<std::uint8_t> surface(surface_buffer_size, 9);
    draw_text("Hello", surface.data());
    EXPECT_EQ(toolkit_state.cursor_column, 5);
    // A blank sheet consists of transparent pixels only, so each 9 must still be there.
    for (std::uint8_t b : surface) ASSERT_EQ(b, 9);
    // This test doesn't use the fixture, so no TearDown frees the sheet for it.
    release_sheet();
}

TEST_F(Font, GlyphComesFromTheCodesCellAndLandsAtTheCursor) {
    // The codes sit around the sheet's row break: 52 is the last cell of the first row, 53 the
    // first cell of the second. Code 52 is also drawn in the last column and last line of the
    // screen.
    struct Case {
        int code, column, row;
    } cases[] = {{0, 0, 0}, {48, 3, 1}, {52, 52, 24}, {53, 10, 5}, {57, 0, 24}, {200, 20, 12}, {255, 51, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::fill(surface.begin(), surface.end(), 0);
        text_goto(c.column, c.row);
        draw_glyph(c.code, surface.data());
        EXPECT_EQ(code_at(surface, c.column, c.row, 0), c.code);
        // No wrapping happens here: after column 52 the cursor stands at 53, on the same line.
        EXPECT_EQ(toolkit_state.cursor_column, c.column + 1);
        EXPECT_EQ(toolkit_state.cursor_row, c.row);
        /* The whole 6 x 6 cell, and nothing else. */
        int changed = 0;
        for (std::size_t i = 0; i < surface.size(); ++i) {
            if (!surface[i]) continue;
            int x = static_cast<int>(i % surface_width), y = static_cast<int>(i / surface_width);
            // The limit is 5 rather than 6 because the last column and row of a marker cell are
            // zero and leave the surface untouched.
            EXPECT_TRUE(x >= 6 * c.column && x < 6 * c.column + 5 && y >= 8 * c.row && y < 8 * c.row + 5)
                << "pixel " << x << "," << y;
            ++changed;
        }
        // Two marker pixels plus the 3 x 3 body. A lower count means that part of the cell was
        // lost.
        EXPECT_EQ(changed, 2 + 9);
    }
}

TEST_F(Font, ZeroPixelsAreTransparent) {
    std::fill(surface.begin(), surface.end(), 77);
    text_goto(4, 2);
    draw_glyph(blank_code, surface.data());
    EXPECT_EQ(toolkit_state.cursor_column, 5);
    for (std::uint8_t b : surface) ASSERT_EQ(b, 77);

    draw_glyph('A', surface.data());
    int p = 16 * surface_width + 30;
    EXPECT_EQ(surface[p], 1 + 'A' / 128);
    EXPECT_EQ(surface[p + 2], 77) << "a zero pixel of the glyph";
    EXPECT_EQ(surface[p + 2 * surface_width + 2], body);
    EXPECT_EQ(surface[p + 5], 77) << "the cell's blank column";
}

TEST_F(Font, TextDrawsEachByteAsAnUnsignedCode) {
    text_goto(2, 3);
    draw_text("", surface.data());
    EXPECT_EQ(toolkit_state.cursor_column, 2);
    for (std::uint8_t b : surface) ASSERT_EQ(b, 0);

    // Where char is signed, byte C8 is -56 and would index in front of the sheet; it has to be
    // taken as 200.
    draw_text("Az\xC8\x01", surface.data());
    EXPECT_EQ(toolkit_state.cursor_column, 6);
    EXPECT_EQ(code_at(surface, 2, 3, 0), 'A');
    EXPECT_EQ(code_at(surface, 3, 3, 0), 'z');
    EXPECT_EQ(code_at(surface, 4, 3, 0), 200);
    EXPECT_EQ(code_at(surface, 5, 3, 0), 1);
    /* Byte 200 comes from cell column 41 of cell row 3: sheet pixel (246, 18). */
    const std::uint8_t* cell = toolkit_state.font_sheet + 18 * surface_width + 246;
    EXPECT_EQ(surface[3 * 8 * surface_width + 4 * 6], cell[0]);
    EXPECT_EQ(surface[3 * 8 * surface_width + 4 * 6 + 1], cell[1]);
}

TEST_F(Font, NumbersInDecimalWithSignAndNoLeadingZeros) {
    // Zeros at the end and in the middle (100, 909) must be drawn although leading ones are not.
    // INT_MIN is included because its magnitude, 2147483648, doesn't fit in 32 signed bits.
    const std::int32_t values[] = {0, 7, 10, 100, 909, 1000000000, 2147483647, -1, -10, -2147483647, INT_MIN};
    for (std::int32_t v : values) {
        SCOPED_TRACE(v);
        std::fill(surface.begin(), surface.end(), 0);
        text_goto(1, 4);
        draw_number(v, surface.data());
        std::string expected = std::to_string(v);
        EXPECT_EQ(text_at(surface, 1, 4), expected);
        EXPECT_EQ(toolkit_state.cursor_column, 1 + static_cast<int>(expected.size()));
    }
}

TEST(StatsFigures, FrameRateForTickDifferences) {
    // From 1 tick up the rates equal 99 divided by the ticks, cut to a whole number: 4 ticks give
    // 24, and 100 or more give 0. Zero ticks can't be divided by and have the fixed result 100000.
    const std::int32_t table[][2] = {{0, 100000}, {1, 99}, {2, 49}, {3, 33}, {4, 24},
                                     {10, 9},     {99, 1}, {100, 0}, {1000, 0}, {INT_MAX, 0}};
    for (const auto& row : table) EXPECT_EQ(stats_frame_rate(row[0]), row[1]) << "ticks " << row[0];
}

TEST(StatsFigures, PerSecondProductIsHeldToThe32BitRange) {
    const std::int32_t table[][3] = {
        {99, 500, 49500},     {100000, 0, 0},        {0, INT_MAX, 0},          {100000, 21474, 2147400000},
        {100000, 21475, INT_MAX}, {99, INT_MAX, INT_MAX}, {99, -5, -495}, {100000, -100000, INT_MIN},
    };
    // 100000 x 21474 is 2147400000 and still fits; one polygon more gives 2147500000, which is
    // held at INT_MAX. Negative products stop at INT_MIN in the same way.
    for (const auto& row : table)
        EXPECT_EQ(stats_per_second(row[0], row[1]), row[2]) << row[0] << " x " << row[1];
}

TEST_F(Font, OverlayLinesAndNumbersSitWhereTheyShould) {
    std::fill(surface.begin(), surface.end(), 0);
    // Setting the previous clock one tick back guarantees a difference of at least 1. It is saved
    // in prev because draw_stats overwrites it with the current clock.
    toolkit_state.stats_prev_clock = pc_clock() - 1;
    std::int32_t prev = toolkit_state.stats_prev_clock;
    draw_stats(500, surface.data());
    std::int32_t ticks = toolkit_state.stats_clock - prev;
    ASSERT_GE(ticks, 1);
    // The cursor check at the end relies on this limit: 1 to 4 ticks give 99 down to 24 frames, so
    // the product runs from 49500 to 12000 and has five digits throughout.
    ASSERT_LE(ticks, 4) << "the test ran too slowly to measure one tick";
    EXPECT_EQ(toolkit_state.stats_prev_clock, toolkit_state.stats_clock);
    std::int32_t frames = stats_frame_rate(ticks);

    // Each label is 24 characters long. Starting in column 1, it puts its number in column 25,
    // which is pixel x 150.
    const char* labels[] = {"Frame Counter         : ", "Polys Drawn Per Frame : ", "Polys Per Second      : "};
    std::string numbers[] = {std::to_string(frames), "500", std::to_string(frames * 500)};
    for (int line = 1; line <= 3; ++line) {
        SCOPED_TRACE(line);
        std::string drawn = text_at(surface, 1, line);
        EXPECT_EQ(drawn, std::string(labels[line - 1]) + numbers[line - 1]);
        /* Labels from pixel x 6, numbers from x 150, on pixel rows 8, 16, 24. */
        EXPECT_EQ(code_at(surface, 1, line, 0), labels[line - 1][0]);
        EXPECT_EQ(surface[8 * line * surface_width + 6], 1 + labels[line - 1][0] / 128);
        EXPECT_EQ(surface[8 * line * surface_width + 150], 1 + numbers[line - 1][0] / 128);
        EXPECT_EQ(surface[8 * line * surface_width + 151], 1 + numbers[line - 1][0] % 128);
    }
    /* Nothing on line 0, in column 0 or below line 3. */
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < surface_width; ++x)
            if (y < 8 || y >= 32 || x < 6) {
                ASSERT_EQ(surface[y * surface_width + x], 0) << x << "," << y;
            }
    EXPECT_EQ(toolkit_state.cursor_row, 3);
    EXPECT_EQ(toolkit_state.cursor_column, 30) << "behind the five digits of the product";
}

TEST_F(Font, OverlayMendsTheValuesThePlainDrawingGetsWrong) {
    struct Case {
        std::int32_t polygons;
        std::string line2, line3;
    } cases[] = {
        {0, "0", "0"},
        {INT_MAX, "2147483647", "2147483647"},   /* the product is held, not wrapped */
        {-500, "-500", ""},                      /* filled in below from the rate */
    };
    // Taken by reference because the expected third line of the negative case depends on the
    // measured rate and is stored in the case during the loop.
    for (Case& c : cases) {
        SCOPED_TRACE(c.polygons);
        std::fill(surface.begin(), surface.end(), 0);
        toolkit_state.stats_prev_clock = pc_clock() - 1;
        std::int32_t prev = toolkit_state.stats_prev_clock;
        draw_stats(c.polygons, surface.data());
        std::int32_t frames = stats_frame_rate(toolkit_state.stats_clock - prev);
        // With a rate of 0 the INT_MAX case would show 0 on its third line, so at least one frame
        // per second is required.
        ASSERT_GE(frames, 1);
        if (c.line3.empty()) c.line3 = std::to_string(frames * c.polygons);
        EXPECT_EQ(text_at(surface, 25, 2), c.line2);
        EXPECT_EQ(text_at(surface, 25, 3), c.line3);
    }
}
