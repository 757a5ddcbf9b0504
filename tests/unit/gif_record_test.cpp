/* gif_record_test.cpp - the GIF recording read back by the tests' own
   decoder: exact frames through the DAC's colours and the row mapping,
   delays from the clock it is handed, only the changed rectangle stored,
   looping for ever, and the file whole or not at all. */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "../tools/gif_decoder.h"
#include "display/frame_record.h"
#include "display/gif_record.h"
#include "machine/vga_colours.h"
#include "platform/pc.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace {

using Dac = std::uint8_t[256][3];

// Values rise by 7 along a row and by 195 (modulo 256) from one row to the next, so a shifted
// column or a wrong source row gives a mismatch. Two different seeds give pictures that differ in
// every pixel.
std::vector<std::uint8_t> pattern(std::uint8_t seed) {
    std::vector<std::uint8_t> f(mode13_pixels);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>(i * 7 + (i / 320) * 3 + seed);
    return f;
}

// Components stay within 0 to 63, the six bits a DAC register holds. The colours repeat every 64
// entries, so entries 1 and 65 look alike and only the index comparison in expect_shows tells them
// apart. Shifts 0 and 5 differ in every component of every entry.
void fill_dac(Dac dac, int shift) {
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) dac[i][c] = static_cast<std::uint8_t>((i * (c + 1) + shift) & 63);
}

// A failed decode is reported but does not stop the caller, because ASSERT macros need a function
// returning void. Callers therefore check the number of frames before they index into them.
DecodedGif decoded(const std::string& path) {
    DecodedGif gif;
    std::string error;
    EXPECT_TRUE(decode_gif(read_bytes(path), &gif, &error)) << path << ": " << error;
    return gif;
}

/* Frame `f` shows `pixels` through `dac` after the row mapping. */
void expect_shows(const DecodedGif& gif, std::size_t f, const std::vector<std::uint8_t>& pixels, const Dac dac) {
    // Leaves only this helper when the frame is missing; the calling test goes on.
    ASSERT_LT(f, gif.frames.size());
    const DecodedGifFrame& frame = gif.frames[f];
    for (int y = 0; y < gif.height; ++y)
        for (int x = 0; x < gif.width; ++x) {
            // The position counts across the whole canvas, even for a frame stored as a smaller
            // rectangle, so pixels carried over from the frame before are compared too.
            const std::size_t p = static_cast<std::size_t>(y) * gif.width + x;
            const int index = pixels[static_cast<std::size_t>(gif_source_row(y, gif.height)) * mode13_width + x];
            ASSERT_EQ(frame.indices[p], index) << "frame " << f << " at (" << x << ", " << y << ")";
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(frame.rgb[p * 3 + c], vga_dac_to_8bit(dac[index][c])) << "frame " << f << " colour " << index;
        }
}

TEST(GifRecord, RowMappingRepeatsEverySourceRowAndNeverBlends) {
    std::vector<int> shown(mode13_height, 0);
    // All 240 shown rows are counted against the source row they come from. With each of the 200
    // counts held to 1 or 2, exactly 40 source rows must appear twice and 160 once.
    for (int r = 0; r < gif_height(GifAspect::four_three); ++r) ++shown[gif_source_row(r, 240)];
    for (int s = 0; s < mode13_height; ++s) {
        EXPECT_GE(shown[s], 1) << "source row " << s;
        EXPECT_LE(shown[s], 2) << "source row " << s;
    }
    // At the raw height the mapping has to be the identity.
    for (int r = 0; r < mode13_height; ++r) EXPECT_EQ(gif_source_row(r, gif_height(GifAspect::raw)), r);
}

// The expected height is a literal, so the test does not take it from gif_height, the code being
// tested.
struct AspectCase {
    GifAspect aspect;
    int height;
};

class GifRecordShape : public ::testing::TestWithParam<AspectCase> {};

TEST_P(GifRecordShape, FramesDelaysRectanglesAndColoursComeBackExactly) {
    TempFolder dir;
    const std::string path = dir.file("out.gif");
    std::string error;
    ASSERT_TRUE(gif_record_start(path, GetParam().aspect, &error)) << error;
    Dac dac, other;
    fill_dac(dac, 0);
    fill_dac(other, 5);
    const std::vector<std::uint8_t> a = pattern(1);
    std::vector<std::uint8_t> b = a;
    // XOR with a nonzero value changes every pixel of the block x 100 to 130, y 40 to 59. Together
    // with the lone pixel set next, the smallest rectangle round all changes is x 10 to 130, y 40
    // to 150.
    for (int y = 40; y <= 59; ++y)
        for (int x = 100; x <= 130; ++x) b[static_cast<std::size_t>(y) * mode13_width + x] ^= 0x55;
    b[static_cast<std::size_t>(150) * mode13_width + 10] ^= 1;   /* the rectangle reaches (10, 150) */
    // The colours of this first frame become the file's global table, which the end of the test
    // compares with dac.
    gif_record_frame(a.data(), dac, 100);
    gif_record_frame(a.data(), dac, 103);    /* unchanged: the first frame is shown longer */
    gif_record_frame(b.data(), dac, 107);    /* 7 ticks after the first */
    gif_record_frame(b.data(), other, 108);  /* new colours, 1 tick later: 2, the shortest */
    // The pixels of the first frame again, but under the second set of colours, so it cannot rely
    // on the global table.
    gif_record_frame(a.data(), other, 140);
    // Five calls give four frames, as the repeated picture at 103 adds none.
    EXPECT_EQ(gif_record_frame_count(), 4);
    ASSERT_TRUE(gif_record_finish(150, &error)) << error;
    EXPECT_FALSE(gif_record_active());

    const DecodedGif gif = decoded(path);
    EXPECT_EQ(gif.width, 320);
    EXPECT_EQ(gif.height, GetParam().height);
    EXPECT_TRUE(gif.has_loop);
    EXPECT_EQ(gif.loop_count, 0) << "loops for ever";
    ASSERT_EQ(gif.frames.size(), 4u);
    expect_shows(gif, 0, a, dac);
    expect_shows(gif, 1, b, dac);
    expect_shows(gif, 2, b, other);
    expect_shows(gif, 3, a, other);
    // Each delay runs to the next stored frame: 107 - 100 = 7, then 108 - 107 = 1 raised to 2, 140
    // - 108 = 32, and 150 - 140 = 10 up to the finish. The tick added to the second is not taken
    // off the third.
    const int delays[] = {7, 2, 32, 10};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(gif.frames[f].delay, delays[f]) << "frame " << f;
        // Disposal 1 leaves the frame in place, which a following frame that stores only a
        // rectangle depends on.
        EXPECT_EQ(gif.frames[f].disposal, 1) << "frame " << f;
    }
    /* The first whole; the second only the changed rectangle, its rows mapped;
       new colours: whole again, with its own table. */
    const DecodedGifFrame& first = gif.frames[0];
    EXPECT_EQ(std::vector<int>({first.left, first.top, first.width, first.height}),
              std::vector<int>({0, 0, 320, gif.height}));
    const DecodedGifFrame& changed = gif.frames[1];
    // Finds the first shown row taken from source row 40 or later and the last taken from row 150
    // or earlier, so repeated rows at either edge are counted in. At the raw height these are
    // simply 40 and 150.
    int top = 0, bottom = 0;
    while (gif_source_row(top, gif.height) < 40) ++top;
    while (gif_source_row(bottom + 1, gif.height) <= 150 && bottom + 1 < gif.height) ++bottom;
    // The width is 130 - 10 + 1 = 121; columns are not scaled, only rows.
    EXPECT_EQ(std::vector<int>({changed.left, changed.top, changed.width, changed.height}),
              std::vector<int>({10, top, 121, bottom - top + 1}));
    EXPECT_FALSE(changed.local_colours);
    EXPECT_TRUE(gif.frames[2].local_colours);
    EXPECT_TRUE(gif.frames[3].local_colours) << "colours other than the file's need a table of their own";
    // The pixels equal those of the frame before, yet the whole picture is stored, because the
    // colours changed.
    EXPECT_EQ(gif.frames[2].width * gif.frames[2].height, 320 * gif.height);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(gif.global_colours[i * 3 + c], vga_dac_to_8bit(dac[i][c]));
}

INSTANTIATE_TEST_SUITE_P(Aspects, GifRecordShape,
                         ::testing::Values(AspectCase{GifAspect::four_three, 240}, AspectCase{GifAspect::raw, 200}));

TEST(GifRecord, TheOldFileStaysUntilARecordingFinishesWell) {
    TempFolder dir;
    const std::string path = dir.file("keep.gif");
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    Dac dac;
    fill_dac(dac, 0);
    const std::vector<std::uint8_t> a = pattern(2);
    std::string error;
    /* Abandoned, and finished with no frame: nothing replaces it, no temporary stays. */
    for (bool with_frame : {true, false}) {
        // Written afresh each round, so the second ending is judged on its own and not on what the
        // first left.
        write_bytes(path, old);
        ASSERT_TRUE(gif_record_start(path, GifAspect::four_three, &error)) << error;
        if (with_frame) {
            gif_record_frame(a.data(), dac, 0);
            gif_record_abandon();
        } else {
            // Finishing without a frame is a failure whose message must give both the path and the
            // cause.
            EXPECT_FALSE(gif_record_finish(0, &error));
            EXPECT_NE(error.find(path), std::string::npos) << error;
            EXPECT_NE(error.find("no frame"), std::string::npos) << error;
        }
        EXPECT_EQ(read_bytes(path), old);
        // The exact folder listing also catches a leftover temporary under whatever name.
        EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"keep.gif"});
    }
    // Starting again has to work after both an abandoned and a failed recording, and this time the
    // old file is replaced.
    ASSERT_TRUE(gif_record_start(path, GifAspect::four_three, &error)) << error;
    gif_record_frame(a.data(), dac, 0);
    ASSERT_TRUE(gif_record_finish(5, &error)) << error;
    const DecodedGif gif = decoded(path);
    ASSERT_EQ(gif.frames.size(), 1u);
    expect_shows(gif, 0, a, dac);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"keep.gif"});
}

TEST(GifRecord, AnUnwritableNameIsRefusedAtTheStartNamingIt) {
    TempFolder dir;
    write_bytes(dir.file("plain"), {1});
    // One parent folder does not exist, and the other is a regular file, so neither can hold the
    // output.
    for (const std::string& path : {dir.file("missing/out.gif"), dir.file("plain/out.gif")}) {
        std::string error;
        EXPECT_FALSE(frame_record_start(path, &error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_FALSE(frame_record_active());
    }
}

TEST(GifRecord, PresentedFramesThroughTheHostAreTheRecording) {
    reset_pc();
    TempFolder dir;
    const std::string path = dir.file("Frames.GIF");   /* any case names a GIF */
    std::string error;
    ASSERT_TRUE(frame_record_start(path, &error)) << error;
    set_video_mode(0x13);
    Dac dac;
    fill_dac(dac, 9);
    for (int i = 0; i < 256; ++i) set_dac_entry(i, dac[i][0], dac[i][1], dac[i][2]);
    const std::vector<std::uint8_t> a = pattern(3), b = pattern(4);
    std::vector<std::uint8_t> surface(surface_buffer_size, 0);
    // The repeated a is dropped, but the last a is stored again: a frame is compared with the one
    // before it, not with all earlier ones. That leaves three.
    for (const auto* frame : {&a, &a, &b, &a}) {
        std::copy(frame->begin(), frame->end(), surface.begin());
        present_surface(surface.data());
    }
    EXPECT_EQ(frame_record_count(), 3);
    // The final name must not exist before the finish; the single entry is the file being written.
    EXPECT_EQ(names_in(dir.path).size(), 1u) << "only the temporary while recording";
    ASSERT_TRUE(frame_record_finish(pc_clock(), &error)) << error;
    // The count can still be read after the recording has ended.
    EXPECT_EQ(frame_record_count(), 3);
    const DecodedGif gif = decoded(path);
    ASSERT_EQ(gif.frames.size(), 3u);
    expect_shows(gif, 0, a, dac);
    expect_shows(gif, 1, b, dac);
    expect_shows(gif, 2, a, dac);
    // These times come from the host's clock, so only the lower bound is certain, not exact
    // delays.
    for (const DecodedGifFrame& f : gif.frames) EXPECT_GE(f.delay, gif_shortest_delay);
    reset_pc();
}

}  // namespace
