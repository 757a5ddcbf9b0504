/* pictures_test.cpp - the default pictures and the font picture.

   What matters for the demo: the files decode as 320 x 200 pictures, the
   palette is made of smooth ramps with room above and below every colour
   the picture uses, the shade table built from that palette keeps each
   colour in its own ramp, and the height picture has clear but moderate
   relief that lines up with the materials of the colour picture. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "display/snapshot.h"
#include "test_support.h"
#include "toolkit/toolkit.h"
#include "tools/default_pictures.h"
#include "tools/font_glyphs.h"
#include "tools/picture_files.h"

namespace {

// Draws the colour picture, the height picture and the palette in memory and checks them from
// several sides. The picture and palette tests take their data from one shared, read-only Pictures
// object, so they must not alter it and can run in any order. Two paths leave memory: pictures are
// written with write_picture and read back with load_pcx, and the palette is copied into
// toolkit_state to make blend tables. The font tests below don't use the shared object; each loads
// a fresh sheet through the same write and load path.
struct Pictures {
    std::vector<std::uint8_t> colour = std::vector<std::uint8_t>(surface_pixels);
    std::vector<std::uint8_t> height = std::vector<std::uint8_t>(surface_pixels);
    Palette palette = {};
    Pictures() {
        draw_default_pictures(colour.data(), height.data());
        make_default_palette(palette);
    }
};

// The static is built on the first call and kept, so the drawing cost is paid once per process
// however many tests ask.
const Pictures& pictures() {
    static const Pictures p;
    return p;
}

// The weights add up to 100, so a grey of level v gives 100 * v. Staying in integers keeps strict
// comparisons free of rounding.
int luminance(const std::uint8_t c[3]) { return 30 * c[0] + 59 * c[1] + 11 * c[2]; }

// Relies on the ramps lying end to end from index 0. Index 255 belongs to no ramp and gives
// ramp_count, one past the last valid number.
int ramp_of(int index) { return index / ramp_length; }

}  // namespace

TEST(DefaultPictures, DrawingIsDeterministicWhateverTheBuffersHeld) {
    const Pictures& first = pictures();
    // The shared buffers started as zeros. Other fills here make a pixel the drawing leaves
    // untouched show up as a difference.
    std::vector<std::uint8_t> colour(surface_pixels, 0xAA), height(surface_pixels, 0x55);
    draw_default_pictures(colour.data(), height.data());
    EXPECT_EQ(colour, first.colour);
    EXPECT_EQ(height, first.height);
    Palette again;
    std::memset(again, 0x77, sizeof again);
    make_default_palette(again);
    EXPECT_EQ(0, std::memcmp(again, first.palette, sizeof again));
}

TEST(DefaultPictures, FilesDecodeToExactly64000PixelsAndThePalette) {
    TempFolder dir;
    const Pictures& p = pictures();
    Palette greys;
    make_grey_palette(greys);
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* pixels;
        const std::uint8_t (*palette)[3];
    } cases[] = {{"vf2.pcx", &p.colour, p.palette}, {"vf2bw.pcx", &p.height, greys}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_picture("test", dir.path, c.name, c.pixels->data(), c.palette));
        // The filler tells pixels the loader wrote from those it didn't; the check of
        // buffer[surface_pixels] below uses it to catch a write one past the picture.
        std::vector<std::uint8_t> buffer(surface_buffer_size, 0xEE);
        Palette loaded = {};
        PcxLoadResult r = load_pcx(dir.file(c.name).c_str(), buffer.data(), buffer.size(), loaded);
        ASSERT_TRUE(r.opened);
        EXPECT_EQ(r.pixels_written, surface_pixels);
        EXPECT_FALSE(r.buffer_full);
        EXPECT_EQ(r.bits_per_pixel, 8);
        EXPECT_EQ(r.planes, 1);
        // In a PCX file a byte of value 12 announces the 256-colour palette stored at the end.
        EXPECT_EQ(r.palette_marker, 12);
        EXPECT_TRUE(std::equal(c.pixels->begin(), c.pixels->end(), buffer.begin()));
        EXPECT_EQ(buffer[surface_pixels], 0xEE);
        // Compares entries 0 to 254 only, 765 bytes. Entry 255 is checked for the colour picture
        // alone, from the raw file below.
        EXPECT_EQ(0, std::memcmp(loaded, c.palette, 255 * 3));
    }
    /* The colour picture's file ends with entry 255 black. */
    std::vector<std::uint8_t> file = read_bytes(dir.file("vf2.pcx"));
    // The size is unsigned, so size() - 3 would wrap to a huge index on a shorter file; the test
    // has to stop here.
    ASSERT_GE(file.size(), 3u);
    EXPECT_EQ(file[file.size() - 3], 0);
    EXPECT_EQ(file[file.size() - 2], 0);
    EXPECT_EQ(file[file.size() - 1], 0);
}

TEST(DefaultPalette, RampsAreSmoothAndStrictlyBrightening) {
    const Palette& pal = pictures().palette;
    // The ramps fill indices 0 to 254 exactly, which leaves 255 free to be black.
    EXPECT_EQ(ramp_count * ramp_length, 255);
    for (int r = 0; r < ramp_count; ++r) {
        SCOPED_TRACE(material_ramps[r].name);
        int first = material_ramps[r].first;
        EXPECT_EQ(first, r * ramp_length);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(pal[first + ramp_hue_entry][c], material_ramps[r].hue[c]);
        for (int s = 1; s < ramp_length; ++s) {
            const std::uint8_t* lo = pal[first + s - 1];
            const std::uint8_t* hi = pal[first + s];
            // Brightness must rise at each step, while a single component may stay level, hence
            // the strict test here and the looser one per component.
            EXPECT_LT(luminance(lo), luminance(hi)) << "step " << s;
            for (int c = 0; c < 3; ++c) {
                EXPECT_LE(lo[c], hi[c]) << "step " << s << " component " << c;
                EXPECT_LE(hi[c] - lo[c], 3) << "step " << s << " component " << c;
            }
        }
        /* The ends are near black and near white, so the ramp spans the shades. */
        EXPECT_LE(luminance(pal[first]), 100 * 4);
        // On the luminance scale this is a grey of level 52, where full white is 63.
        EXPECT_GE(luminance(pal[first + ramp_length - 1]), 100 * 52);
    }
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pal[255][c], 0);
}

TEST(DefaultPictures, ColourPictureUsesMidRampColoursOnly) {
    std::set<int> used(pictures().colour.begin(), pictures().colour.end());
    ASSERT_GE(used.size(), 30u);   /* materials and their textures, not a flat fill */
    std::set<int> ramps;
    for (int index : used) {
        ASSERT_LT(index, 255);
        int step = index % ramp_length;
        EXPECT_GE(step, 10) << "index " << index << " leaves too little room to darken";
        // Leaves at least 11 brighter entries above the colour, as the check before it leaves at
        // least 10 darker ones below.
        EXPECT_LE(step, ramp_length - 12) << "index " << index << " leaves too little room to brighten";
        ramps.insert(ramp_of(index));
    }
    EXPECT_EQ(ramps.size(), static_cast<std::size_t>(ramp_count));
}

/* The shade table is built from blend tables of this palette: darkening and
   brightening a used colour must stay in its ramp and change brightness
   monotonically, or the light would show other materials' colours. */
TEST(DefaultPalette, BlendTablesKeepEachUsedColourInItsRamp) {
    reset_pc();
    const Pictures& p = pictures();
    // Both blend tables below are made with the toolkit's palette, so it has to be filled before
    // either call.
    std::memcpy(toolkit_state.palette, p.palette, sizeof(Palette));
    std::vector<std::uint8_t> white(table_buffer_size), black(table_buffer_size);
    make_blend_table(63.0f, 63.0f, 63.0f, white.data(), toolkit_state.palette);
    make_blend_table(0.0f, 0.0f, 0.0f, black.data(), toolkit_state.palette);
    std::set<int> used(p.colour.begin(), p.colour.end());
    for (int colour : used) {
        SCOPED_TRACE(colour);
        // A table has one row of 256 bytes per colour, and the column is the blend strength.
        // Column 0 leaves the colour as it is.
        const std::uint8_t* toward_white = &white[colour * 256];
        const std::uint8_t* toward_black = &black[colour * 256];
        EXPECT_EQ(toward_white[0], colour);
        std::set<int> shades;
        // Starts at 2 because each step is compared with the entry two columns earlier, down to
        // column 0.
        for (int s = 2; s <= 254; s += 2) {
            int dark = toward_black[s], bright = toward_white[s];
            shades.insert(dark);
            shades.insert(bright);
            /* The darkest and brightest shades may reach the common black
               or white end of another ramp. */
            if (s > 200) continue;
            // Must come before the order checks: an index stands for brightness only within one
            // ramp, so comparing indices across ramps would mean nothing.
            ASSERT_EQ(ramp_of(dark), ramp_of(colour)) << "darkening step " << s;
            ASSERT_EQ(ramp_of(bright), ramp_of(colour)) << "brightening step " << s;
            EXPECT_LE(dark, toward_black[s - 2]) << "darkening step " << s << " got brighter";
            EXPECT_GE(bright, toward_white[s - 2]) << "brightening step " << s << " got darker";
        }
        // Counts the shades past strength 200 too, since they are inserted before the loop skips
        // their ramp checks.
        EXPECT_GE(shades.size(), 30u) << "too few distinct shades for smooth lighting";
    }
}

TEST(DefaultPictures, HeightPictureHasClearModerateRelief) {
    const std::vector<std::uint8_t>& h = pictures().height;
    int steepest = 0, sloped = 0, dead_flat = 0, total = 0;
    // The bounds keep all four neighbours of a pixel inside the picture.
    for (int y = 1; y <= 197; ++y) {
        for (int x = 1; x < 319; ++x) {
            int p = y * surface_width + x;
            // The slope is the difference across two pixels, leaving out the pixel itself:
            // neighbours of 100 and 112 give 12, which counts as sloped. The bytes widen to int,
            // so a negative difference is kept until abs.
            int gx = std::abs(h[p + 1] - h[p - 1]), gy = std::abs(h[p + surface_width] - h[p - surface_width]);
            int g = std::max(gx, gy);
            steepest = std::max(steepest, g);
            sloped += g >= 10;
            dead_flat += g == 0;
            ++total;
        }
    }
    EXPECT_LE(steepest, 60) << "jumps this big look like noise";
    EXPECT_GE(steepest, 24) << "no edge stands out";
    // Multiplying avoids a truncating division. The loops visit 197 * 318 = 62646 pixels, so at
    // least 12530 must be sloped.
    EXPECT_GE(sloped * 5, total) << "under a fifth of the picture shows relief";
    EXPECT_LE(dead_flat * 5, total) << "too much of the picture lacks the fine texture";
}

TEST(DefaultPictures, MaterialsStandAtTheirOwnHeights) {
    const Pictures& p = pictures();
    long sum[ramp_count] = {}, count[ramp_count] = {};
    for (std::size_t i = 0; i < surface_pixels; ++i) {
        // The colour index must be below 255, or r would fall past both arrays;
        // ColourPictureUsesMidRampColoursOnly checks that.
        int r = ramp_of(p.colour[i]);
        sum[r] += p.height[i];
        ++count[r];
    }
    // Stops the test before mean can divide by a zero count.
    for (int r = 0; r < ramp_count; ++r) ASSERT_GT(count[r], 0) << material_ramps[r].name;
    // A Material value doubles as the ramp number. The mean is truncated to a whole height, fine
    // enough for gaps of more than 15.
    auto mean = [&](Material m) { return sum[m] / count[m]; };
    /* Brass lettering stands on the steel panels, which stand on the plate. */
    EXPECT_GT(mean(brass), mean(steel) + 15);
    EXPECT_GT(mean(steel), mean(gunmetal) + 15);
    EXPECT_GT(mean(copper), mean(gunmetal) + 15);
    EXPECT_GT(mean(patina), mean(gunmetal) + 15);
}

/* ---- The font picture ---- */

namespace {

struct FontSheet {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(surface_buffer_size, 0);
    Palette palette = {};
};

/* The font picture as the toolkit would read it: written, then loaded. */
FontSheet loaded_font_sheet() {
    TempFolder dir;
    // A nonzero fill, so background that draw_font_sheet failed to clear would count as ink.
    std::vector<std::uint8_t> sheet(surface_pixels, 0x99);
    draw_font_sheet(sheet.data());
    Palette pal = {};
    make_default_palette(pal);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(write_picture("test", dir.path, "font.pcx", sheet.data(), pal));
    FontSheet f;
    PcxLoadResult r = load_pcx(dir.file("font.pcx").c_str(), f.pixels.data(), f.pixels.size(), f.palette);
    EXPECT_EQ(r.pixels_written, surface_pixels);
    return f;
}

// Counts nonzero pixels and checks no bounds; the rectangle must lie within the 320 x 200 sheet.
int cell_ink(const FontSheet& f, int left, int top, int width, int height) {
    int n = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) n += f.pixels[y * surface_width + x] != 0;
    return n;
}

// Turns a 6 x 6 cell into a 36-character string, so that glyphs can be compared in a set. With 53
// cells to a row, code 65 lies in row 1, column 12, its corner at 72, 6.
std::string cell_pattern(const FontSheet& f, int code) {
    std::string s;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) s += f.pixels[(6 * (code / 53) + y) * surface_width + 6 * (code % 53) + x] ? '#' : '.';
    return s;
}

}  // namespace

TEST(FontPicture, DigitsSitInTheCellsTheCodeRuleGives) {
    FontSheet f = loaded_font_sheet();
    // Written out by hand rather than computed, to check the rule itself: '0' is code 48, at 48 *
    // 6 = 288, and '5' is code 53, the first to wrap to the second row.
    const int cells[10][2] = {{288, 0}, {294, 0}, {300, 0}, {306, 0}, {312, 0},
                              {0, 6},   {6, 6},   {12, 6},  {18, 6},  {24, 6}};
    for (int d = 0; d < 10; ++d) EXPECT_GT(cell_ink(f, cells[d][0], cells[d][1], 5, 5), 4) << "digit " << d;
}

TEST(FontPicture, PrintableCodesHaveDistinctGlyphsAndTheRestAreBlank) {
    FontSheet f = loaded_font_sheet();
    std::set<std::string> seen;
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        int left = 6 * (code % 53), top = 6 * (code / 53);
        int ink = cell_ink(f, left, top, 6, 6);
        if (code > 32 && code < 127) {
            EXPECT_GT(ink, 0);
            // insert reports false when the same pattern is already in the set.
            EXPECT_TRUE(seen.insert(cell_pattern(f, code)).second) << "same glyph as an earlier code";
        } else {
            EXPECT_EQ(ink, 0);   /* space, control codes, 127 and above */
        }
        /* The cell's last column and row stay blank, spacing the text. */
        EXPECT_EQ(cell_ink(f, left + 5, top, 1, 6), 0);
        EXPECT_EQ(cell_ink(f, left, top + 5, 6, 1), 0);
    }
    /* Nothing outside the cells of codes 0..255. */
    EXPECT_EQ(cell_ink(f, 0, 30, 320, 170), 0);
    // 53 cells of 6 pixels take 318 columns, leaving two over at the right.
    EXPECT_EQ(cell_ink(f, 318, 0, 2, 30), 0);
}

TEST(FontPicture, GlyphsAreInOneBrightColour) {
    FontSheet f = loaded_font_sheet();
    std::set<int> colours;
    for (std::size_t i = 0; i < surface_pixels; ++i)
        if (f.pixels[i]) colours.insert(f.pixels[i]);
    // Has to be fatal: reading the first element of an empty set below would be undefined.
    ASSERT_EQ(colours.size(), 1u);
    int ink = *colours.begin();
    EXPECT_EQ(ink, font_ink());
    for (int c = 0; c < 3; ++c) EXPECT_GE(f.palette[ink][c], 55) << "component " << c;
}
