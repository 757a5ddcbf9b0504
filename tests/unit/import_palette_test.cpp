/* The importer's palette: the shown levels it is weighted by, the shade
   samples, k-means, the loader's constraints, and that a whole import
   gives the same files on any number of threads. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <vector>

#include "importer/import.h"
#include "importer/kmeans.h"
#include "importer/kmeans_nearest.h"
#include "importer/light_levels.h"
#include "importer/photo_palette.h"
#include "importer/remap.h"
#include "importer/shade_samples.h"
#include "pcx/pcx_encode.h"
#include "reference/reference.h"
#include "test_support.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

/* A photo-like 320 x 200 picture: smooth two-way gradients, a lit ball. */
std::vector<std::uint8_t> test_picture() {
    // The picture is computed from fixed formulas, so each test that asks for it gets the same
    // 192000 bytes and can compare results exactly.
    std::vector<std::uint8_t> rgb(320 * 200 * 3);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            std::uint8_t* p = &rgb[(y * 320 + x) * 3];
            // Distances are in units of the ball's radius: it is centred on pixel (200, 90) and is
            // 60 pixels in radius, so the test for less than 1 below picks its inside.
            double dx = (x - 200) / 60.0, dy = (y - 90) / 60.0;
            if (dx * dx + dy * dy < 1) {
                // Brightness peaks at 1.0 where dx and dy are both -0.4, which is pixel (176, 66),
                // and falls to a floor of 0.3 one radius away from there. Red therefore runs from
                // 240 down to 72, which gives the palette many shades of one hue.
                double light = 0.3 + 0.7 * std::max(0.0, 1 - std::hypot(dx + 0.4, dy + 0.4));
                p[0] = static_cast<std::uint8_t>(240 * light), p[1] = static_cast<std::uint8_t>(60 * light);
                p[2] = static_cast<std::uint8_t>(90 * light);
            } else {
                // The background stays inside a byte without clamping: red 30..189, green 60..159,
                // blue 150 down to 84.
                p[0] = static_cast<std::uint8_t>(30 + x / 2), p[1] = static_cast<std::uint8_t>(60 + y / 2);
                p[2] = static_cast<std::uint8_t>(150 - y / 3);
            }
        }
    return rgb;
}

// A 6-bit DAC value v widens to eight bits by repeating its top two bits at the bottom: 32 becomes
// 128 | 2 = 130 and 63 becomes 255. The nearest DAC value must undo that for each of the 64
// inputs, hold values outside 0..255 at the ends, and never step down as its input rises by whole
// units.
TEST(ImportPalette, NearestDacValuesRoundTrip) {
    for (int v = 0; v < 64; ++v) EXPECT_EQ(nearest_dac_value(static_cast<float>((v << 2) | (v >> 4))), v);
    EXPECT_EQ(nearest_dac_value(-20.0f), 0);
    EXPECT_EQ(nearest_dac_value(300.0f), 63);
    for (int x = 1; x < 256; ++x) EXPECT_GE(nearest_dac_value(x), nearest_dac_value(x - 1.0f));
}

// With a flat height picture the levels depend only on where the light stands. The counts must
// cover 400 lights x 197 rows x 320 columns = 25216000 pixels, whichever way the work is divided.
TEST(ImportPalette, ShownLevelsOfAFlatPicture) {
    std::vector<std::uint8_t> flat(64000, 100);
    std::uint64_t one[256], many[256];
    count_shown_levels(flat.data(), 1, one);
    count_shown_levels(flat.data(), 5, many);
    EXPECT_TRUE(std::equal(one, one + 256, many));
    std::uint64_t total = 0;
    for (std::uint64_t c : one) total += c;
    EXPECT_EQ(total, 400u * 197 * 320) << "every drawn pixel for each of the 400 lights";
    EXPECT_EQ(one[255], 400u) << "full light only right under each light";
    EXPECT_GT(one[0], total / 4) << "most of the screen lies beyond the light's reach";
}

/* The levels counted are the ones the demo's frame draws: with a shade
   table that shows each level as itself, the frames for the lights at the
   centres of the 20 x 20 grid's cells hold exactly the counted levels. */
TEST(ImportPalette, ShownLevelsAreTheFramesLevels) {
    reset_pc();
    std::vector<std::uint8_t> height(surface_buffer_size), colour(surface_buffer_size, 0), light(table_buffer_size),
        shade(table_buffer_size), back(surface_buffer_size);
    // Heights run from 0 to 83 + 39 = 122, so the sum fits a byte. The first term jumps from pixel
    // to pixel and the second climbs row by row, which gives slopes in both directions.
    for (std::size_t i = 0; i < surface_pixels; ++i)
        height[i] = static_cast<std::uint8_t>((i * 7919) % 251 / 3 + (i / surface_width) % 40);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) light[r * 256 + c] = static_cast<std::uint8_t>(light_level_exact(r, c));
    // Only the first 256 entries need filling, because the colour picture is all zero and so only
    // colour 0's row of the shade table is looked up. That row maps each level to itself, which
    // turns the drawn frame into a picture of levels.
    for (int level = 0; level < 256; ++level) shade[level] = static_cast<std::uint8_t>(level);
    std::uint64_t expected[256] = {};
    constexpr int grid = 20;
    for (int row = 0; row < grid; ++row)
        for (int column = 0; column < grid; ++column) {
            // Half a cell is added to land on its centre: on a 320 x 200 surface the cells are 16
            // x 10, so column 0 gives x = 8 and row 0 gives y = 5. The counter must use these same
            // positions, or the totals drift apart.
            int mouse_x = column * (surface_width / grid) + surface_width / grid / 2;
            int mouse_y = row * (surface_height / grid) + surface_height / grid / 2;
            render_relief_rows_reference(height.data(), colour.data(), light.data(), shade.data(),
                                         static_cast<std::uint16_t>(mouse_x), static_cast<std::uint16_t>(mouse_y),
                                         back.data());
            // Rows 1 to 197 are the 197 rows that the flat picture's total is built on. Counting
            // another row here would add pixels that the counter leaves out.
            for (int y = 1; y <= 197; ++y)
                for (int x = 0; x < surface_width; ++x) ++expected[back[y * surface_width + x]];
        }
    std::uint64_t counted[256];
    count_shown_levels(height.data(), 3, counted);
    for (int level = 0; level < 256; ++level) EXPECT_EQ(counted[level], expected[level]) << "level " << level;
}

// One colour and one level make the expected result easy to work out by hand: the samples hold the
// half-bright shade (100, 50, 25) and the plain colour (200, 100, 50), and nothing else.
TEST(ImportPalette, ShadeSamplesAreExactWeightedShades) {
    std::vector<std::uint8_t> rgb(3000);
    for (int i = 0; i < 1000; ++i) rgb[3 * i] = 200, rgb[3 * i + 1] = 100, rgb[3 * i + 2] = 50;
    std::uint64_t counts[256] = {};
    // The 7 must not show up in the weights. As the only level with a count it takes the whole of
    // each pixel's lit share, just as 1 or 1000 would.
    counts[63] = 7;   /* level 63: 64/128 of the colour */
    WeightedPoints points = gather_shade_samples(rgb.data(), 1000, counts, 0.5);
    double w = 0, r = 0, g = 0, b = 0;
    for (std::size_t i = 0; i < points.weight.size(); ++i) {
        w += points.weight[i];
        r += points.weight[i] * points.red[i], g += points.weight[i] * points.green[i], b += points.weight[i] * points.blue[i];
    }
    // Each of the 1000 pixels brings 1 for its lit shades and 0.5 for its unlit colour, so 1500 in
    // all. The shade thus weighs twice the colour, and mean red is (2 * 100 + 200) / 3, about
    // 133.3.
    EXPECT_DOUBLE_EQ(w, 1500.0);
    EXPECT_NEAR(r / w, (2 * 100.0 + 200) / 3, 1e-4);
    EXPECT_NEAR(g / w, (2 * 50.0 + 100) / 3, 1e-4);
    EXPECT_NEAR(b / w, (2 * 25.0 + 50) / 3, 1e-4);
    EXPECT_EQ(points.weight.size(), 2u) << "the shade and the colour itself";
}

// Thirty points share three colours, with weights from 1 to 30, while six centres are asked for.
// That leaves more centres than colours, so the case also settles what becomes of the spare ones.
TEST(ImportPalette, KmeansFindsFewColoursExactly) {
    WeightedPoints points;
    const float colours[3][3] = {{250, 10, 10}, {10, 250, 10}, {128, 128, 250}};
    for (int n = 0; n < 30; ++n) {
        const float* c = colours[n % 3];
        points.red.push_back(c[0]), points.green.push_back(c[1]), points.blue.push_back(c[2]);
        points.weight.push_back(1.0 + n);
    }
    std::vector<Centre> centres = weighted_kmeans(points, 6, Centre{0, 0, 0}, 3);
    ASSERT_EQ(centres.size(), 6u);
    EXPECT_EQ(centres[0].red + centres[0].green + centres[0].blue, 0.0f) << "the fixed centre stays";
    int found = 0, fixed = 0;
    for (const Centre& c : centres) {
        // Exact comparison is meant: a centre whose points all have one colour must end on that
        // colour, whatever their weights.
        for (const auto& want : colours) found += c.red == want[0] && c.green == want[1] && c.blue == want[2];
        // This count includes centre 0 itself, so three at black means the fixed centre and two
        // spare ones. With the three colours found, all six are accounted for.
        fixed += c.red == 0 && c.green == 0 && c.blue == 0;
    }
    EXPECT_EQ(found, 3);
    EXPECT_EQ(fixed, 3) << "centres with no points of their own end at the fixed one";
}

/* The nearest two of 256 slots, on each width, beside a plain scan:
   random slots, slots with ties (the lowest index wins, and the second
   distance equals the first), and a point on a slot. */
TEST(ImportPalette, NearestTwoSlotsAreThePlainScans) {
    std::vector<float> red(256), green(256), blue(256);
    std::uint32_t seed = 5;
    // The top eight bits of the 32-bit state are used, giving whole numbers from 0 to 255. The
    // fixed seed repeats the same trials on each run.
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
    for (int trial = 0; trial < 300; ++trial) {
        for (int j = 0; j < 256; ++j) {
            /* Few distinct values make ties common. */
            red[j] = static_cast<float>(trial % 3 == 0 ? next() % 4 * 60 : next());
            green[j] = static_cast<float>(trial % 3 == 0 ? next() % 4 * 60 : next());
            blue[j] = static_cast<float>(next());
        }
        const float r = static_cast<float>(next()), g = static_cast<float>(next());
        // On every fifth trial the point borrows the blue of one slot, so that slot's blue
        // difference is exactly zero.
        const float b = trial % 5 == 0 ? blue[trial % 256] : static_cast<float>(next());
        int want = 0;
        // The start value only has to exceed any real squared distance, and the largest possible
        // is 3 * 255 * 255 = 195075.
        float d1 = 3e38f, d2 = 3e38f;
        for (int j = 0; j < 256; ++j) {
            const float dr = red[j] - r, dg = green[j] - g, db = blue[j] - b;
            const float d = dr * dr + dg * dg + db * db;
            // Strict comparisons keep the lowest index on a tie and still record the tie as
            // second. With squared distances 9, 4, 4 the second slot wins with d2 = 9, then the
            // third fails d < d1 but passes d < d2, leaving want = 1 and both distances 4.
            if (d < d1) d2 = d1, d1 = d, want = j;
            else if (d < d2) d2 = d;
        }
        const CentreSlots slots{red.data(), green.data(), blue.data()};
        int best = -1;
        float first = 0, second = 0;
        nearest_two_slots<4>(slots, r, g, b, &best, &first, &second);
        EXPECT_EQ(best, want) << trial;
        // Equality on floats holds here because the inputs are whole numbers and the squared
        // distances stay below 2^24. The sums are then exact in any order of addition, and only
        // the square root rounds.
        EXPECT_EQ(first, std::sqrt(d1)) << trial;
        EXPECT_EQ(second, std::sqrt(d2)) << trial;
#if defined(__x86_64__)
        // The portable search has been checked by now, so on a processor without AVX2 the trial
        // simply ends here.
        if (!simd_path_available(SimdPath::avx2)) continue;
        int best8 = -1;
        float first8 = 0, second8 = 0;
        nearest_two_slots_avx2(slots, r, g, b, &best8, &first8, &second8);
        EXPECT_EQ(best8, best) << trial;
        EXPECT_EQ(first8, first) << trial;
        EXPECT_EQ(second8, second) << trial;
#endif
    }
}

/* The centres of many points come out bit for bit the same on every path
   of the search and any number of threads. */
TEST(ImportPalette, KmeansIsTheSameOnEveryPathAndThreadCount) {
    reset_pc();
    std::vector<std::uint8_t> rgb = test_picture(), height(64000);
    make_height_picture(rgb.data(), default_relief, default_smoothing, height.data());
    std::uint64_t counts[256];
    count_shown_levels(height.data(), 1, counts);
    const WeightedPoints points = gather_shade_samples(rgb.data(), 64000, counts, unlit_photo_weight, 1);
    ASSERT_GT(points.weight.size(), 4000u) << "enough points for many pieces and chunks";
    // The chosen path is shared state that outlives this test, so it is remembered here and put
    // back at the end for whatever runs next.
    const SimdPath before = kmeans_selected_path();
    ASSERT_TRUE(kmeans_select_path(SimdPath::portable));
    /* A few steps are enough to tell, and quick under the sanitizers. */
    constexpr int steps = 6;
    const std::vector<Centre> base = weighted_kmeans(points, 255, Centre{0, 0, 0}, 1, steps);
    const int base_steps = kmeans_last_steps();
    ASSERT_EQ(base_steps, steps) << "not settled before the last step";
    for (SimdPath path : {SimdPath::portable, SimdPath::avx2}) {
        // Selecting a path that this machine cannot run returns false, and the path is then left
        // out instead of failing the test.
        if (!kmeans_select_path(path)) continue;
        // The base run is the portable path on one thread, so portable is repeated only on three.
        // AVX2 has no run yet and is tried both alone and on 16 threads.
        for (int threads : path == SimdPath::portable ? std::vector<int>{3} : std::vector<int>{1, 16}) {
            const std::vector<Centre> centres = weighted_kmeans(points, 255, Centre{0, 0, 0}, threads, steps);
            EXPECT_EQ(kmeans_last_steps(), base_steps) << simd_path_name(path) << ", " << threads << " threads";
            // Comparing bytes is stricter than comparing floats: even 0.0 against -0.0 would count
            // as a difference.
            EXPECT_EQ(std::memcmp(centres.data(), base.data(), base.size() * sizeof(Centre)), 0)
                << simd_path_name(path) << ", " << threads << " threads";
        }
    }
    kmeans_select_path(before);
}

/* Mean squared RGB error (8-bit units) of the lit picture against the
   ideal shades, levels weighted as the demo shows them. */
double lit_error(const std::vector<std::uint8_t>& rgb, const std::vector<std::uint8_t>& indices,
                 const Palette palette, const std::uint64_t counts[256]) {
    // Only the colour file of this result is filled in, because the shade table is built from a
    // picture file. Encoding the pixels with the palette under test makes the table choose among
    // that palette's own entries.
    ImportResult r;
    r.colour_file = encode_pcx_picture(indices.data(), 320, 200, palette);
    std::vector<std::uint8_t> shade(65536);
    shade_table_for_picture(r.colour_file, shade.data());
    double sum = 0, weight = 0;
    // Every third pixel and every fifth level are enough for a mean and cut the work to about a
    // fifteenth. At least one of the levels 0, 5, 10 and so on needs a count above zero, as the
    // sum is divided by the total weight.
    for (int i = 0; i < 64000; i += 3)
        for (int l = 0; l < 256; l += 5) {
            if (!counts[l]) continue;
            int k = shade[indices[i] * 256 + l];
            for (int c = 0; c < 3; ++c) {
                // Both values are brought to the 0..255 scale before they are subtracted: the
                // ideal shade comes in 128ths, and the palette's 6-bit entry is widened by
                // repeating its top bits.
                double ideal = shade_value_128ths(rgb[3 * i + c], l) / 128.0;
                double shown = (palette[k][c] << 2) | (palette[k][c] >> 4);
                sum += counts[l] * (ideal - shown) * (ideal - shown);
            }
            // The weight is added once per pixel and level, not once per channel, so the result is
            // the squared error summed over red, green and blue.
            weight += counts[l];
        }
    return sum / weight;
}

/* The point of the palette: lit, it is nearer the ideal shades than a
   palette of the same k-means over the photo's colours alone. */
TEST(ImportPalette, LightingAwarePaletteBeatsAPhotoOnlyOneUnderTheLight) {
    reset_pc();
    std::vector<std::uint8_t> rgb = test_picture(), height(64000), indices(64000), plain_indices(64000);
    make_height_picture(rgb.data(), default_relief, default_smoothing, height.data());
    std::uint64_t counts[256];
    count_shown_levels(height.data(), 0, counts);

    Palette lit = {}, plain = {};
    build_photo_palette(rgb.data(), height.data(), 0, lit);
    // All-zero counts leave no lit shades to sample, so with an unlit weight of 1.0 the points are
    // the photo's own colours. The rest of the way to this palette uses the same k-means, with 255
    // centres and black fixed.
    std::uint64_t photo_only[256] = {};
    std::vector<Centre> centres =
        weighted_kmeans(gather_shade_samples(rgb.data(), 64000, photo_only, 1.0), 255, Centre{0, 0, 0}, 0);
    palette_from_centres(centres, plain);
    // Both pictures are mapped without dithering, so the two errors differ through the palettes
    // alone and not through diffused noise.
    map_to_palette(rgb.data(), lit, false, indices.data());
    map_to_palette(rgb.data(), plain, false, plain_indices.data());
    double ours = lit_error(rgb, indices, lit, counts), theirs = lit_error(rgb, plain_indices, plain, counts);
    // The lit palette has to win by more than a tenth: if the photo-only error were 100, 90 would
    // still fail.
    EXPECT_LT(ours, theirs * 0.9) << "lighting-aware " << ours << ", photo only " << theirs;
}

TEST(ImportPalette, ImportKeepsTheLoadersConstraintsAndReadsBack) {
    reset_pc();
    std::vector<std::uint8_t> rgb = test_picture();
    Photo photo;
    photo.width = 320, photo.height = 200, photo.rgb = rgb;
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dithered" : "nearest");
        ImportSettings settings;
        settings.dither = dither;
        ImportResult result;
        import_photo(photo, nullptr, settings, &result);
        const Palette& p = result.palette;
        EXPECT_EQ(p[0][0] + p[0][1] + p[0][2], 0) << "entry 0 black";
        EXPECT_EQ(p[255][0] + p[255][1] + p[255][2], 0) << "entry 255 black";
        // Starting below zero lets entry 1 be black as well, since its luma of 0 still passes the
        // first comparison.
        int previous = -1, distinct = 0;
        for (int i = 0; i < 256; ++i) {
            for (int c = 0; c < 3; ++c) ASSERT_LE(p[i][c], 63) << "entry " << i;
            // Entries 0 and 255 are both held black, so only those between them can be in order of
            // brightness; including 255 would break the rising sequence. The luma is kept in whole
            // thousandths, so no rounding can disturb the comparison.
            if (i >= 1 && i <= 254) {
                int luma = 299 * p[i][0] + 587 * p[i][1] + 114 * p[i][2];
                EXPECT_GE(luma, previous) << "darkest first, entry " << i;
                previous = luma;
            }
            // This counts changes between neighbours, so a run of equal entries adds one at most.
            // A palette padded with many copies of one colour would fall short of 200.
            distinct += i > 0 && std::memcmp(p[i], p[i - 1], 3) != 0;
        }
        EXPECT_GT(distinct, 200) << "the colours are used";
        EXPECT_EQ(result.table_file.size(), 65535u);

        /* Read back the way the demo reads it. */
        std::vector<std::uint8_t> pixels(surface_buffer_size);
        Palette loaded = {};
        PcxLoadResult r = decode_pcx(result.colour_file.data(), result.colour_file.size(), pixels.data(),
                                     pixels.size(), loaded);
        EXPECT_EQ(r.pixels_written, 64000u);
        EXPECT_TRUE(std::equal(result.colour.begin(), result.colour.end(), pixels.begin()));
        EXPECT_EQ(std::memcmp(loaded, p, 255 * 3), 0) << "entries 0..254 read back exactly";
        EXPECT_TRUE(std::find(result.colour.begin(), result.colour.end(), 255) == result.colour.end())
            << "no pixel uses entry 255, which the loader does not read";
        // The height file is decoded into the same pixel and palette buffers, so the colour checks
        // must come before this call.
        r = decode_pcx(result.height_file.data(), result.height_file.size(), pixels.data(), pixels.size(), loaded);
        EXPECT_TRUE(std::equal(result.height.begin(), result.height.end(), pixels.begin()));
    }
}

TEST(ImportPalette, FilesAreTheSameOnAnyNumberOfThreads) {
    reset_pc();
    Photo photo;
    // This size is neither 320 x 200 nor 4:3, so fitting has to cut and resize, and the comparison
    // covers those steps as well as the palette.
    photo.width = 500, photo.height = 331;
    photo.rgb.resize(std::size_t(500) * 331 * 3);
    std::vector<std::uint8_t> small = test_picture();
    for (int y = 0; y < 331; ++y)
        for (int x = 0; x < 500; ++x)
            for (int c = 0; c < 3; ++c)
                photo.rgb[(std::size_t(y) * 500 + x) * 3 + c] =
                    static_cast<std::uint8_t>(small[((y * 200 / 331) * 320 + x * 320 / 500) * 3 + c] ^ ((x * y) & 7));
    for (bool dither : {false, true}) {
        ImportResult base;
        ImportSettings settings;
        settings.dither = dither;
        settings.threads = 1;
        import_photo(photo, nullptr, settings, &base);
        /* The dithered mapping on its own is compared on more counts below;
           here the import that gives the pixels up once fitted. */
        for (int threads : dither ? std::vector<int>{8} : std::vector<int>{2, 5, 16}) {
            ImportResult other;
            settings.threads = threads;
            if (dither) {
                // This import empties the photo it is given, so it works on a copy; the original
                // is needed again for the runs that follow. Afterwards the pixels must be gone
                // while width and height still stand.
                Photo given = photo;
                import_photo_freeing_pixels(&given, nullptr, settings, &other);
                EXPECT_TRUE(given.rgb.empty() && given.width == photo.width && given.height == photo.height);
            } else {
                import_photo(photo, nullptr, settings, &other);
            }
            EXPECT_TRUE(other.colour_file == base.colour_file) << threads << " threads, dither " << dither;
            EXPECT_TRUE(other.height_file == base.height_file) << threads << " threads, dither " << dither;
            EXPECT_TRUE(other.table_file == base.table_file) << threads << " threads, dither " << dither;
        }
    }
}

/* Floyd-Steinberg as one thread runs it, row after row, each error term
   added as it is made: what the mapping must give on any thread count. */
std::vector<std::uint8_t> dithered_in_one_pass(const std::vector<std::uint8_t>& rgb, const Palette palette) {
    // Colours are scaled from 0..255 to the DAC's 0..63 first, so that the errors carried are in
    // the palette's own units.
    const float to_dac = 63.0f / 255.0f;
    std::vector<std::uint8_t> indices(64000);
    // Each row has one spare cell at either end, and pixel x lives in cell x + 1. Errors pushed
    // left of column 0 or right of column 319 land in cells 0 and 321, which no pixel reads, so
    // the loop needs no edge tests.
    std::vector<float> here(322 * 3, 0.0f), below(322 * 3, 0.0f);
    for (int y = 0; y < 200; ++y) {
        // After the swap this buffer still holds the errors of the row just finished, so it must
        // be cleared before it collects those for the next row.
        std::fill(below.begin(), below.end(), 0.0f);
        for (int x = 0; x < 320; ++x) {
            const int i = y * 320 + x;
            float want[3];
            // The clamp comes after the carried error is added, so the error passed on is measured
            // from a colour the DAC could show and cannot build up without limit.
            for (int c = 0; c < 3; ++c) want[c] = std::clamp(rgb[3 * i + c] * to_dac + here[(x + 1) * 3 + c], 0.0f, 63.0f);
            const std::uint8_t best = nearest_colour(want[0], want[1], want[2], palette);
            indices[i] = best;
            for (int c = 0; c < 3; ++c) {
                const float e = want[c] - palette[best][c];
                // The four shares add up to 16/16, so the whole error is handed on: an error of 10
                // gives 4.375 to the right, then 1.875, 3.125 and 0.625 below. The order of these
                // additions matters, because float sums round differently in another order and the
                // indices are compared exactly.
                here[(x + 2) * 3 + c] += e * (7.0f / 16);
                below[x * 3 + c] += e * (3.0f / 16);
                below[(x + 1) * 3 + c] += e * (5.0f / 16);
                below[(x + 2) * 3 + c] += e * (1.0f / 16);
            }
        }
        std::swap(here, below);
    }
    return indices;
}

/* The steps between the palette's levels and its file, each on its own:
   the samples (every pixel at every level, in cells) and the mapping to
   the palette, plain and dithered, come out the same on any number of
   threads; the dithered one is the one-pass error diffusion exactly. */
TEST(ImportPalette, SamplesAndMappingAreTheSameOnAnyNumberOfThreads) {
    reset_pc();
    std::vector<std::uint8_t> rgb = test_picture(), height(64000);
    make_height_picture(rgb.data(), default_relief, default_smoothing, height.data());
    std::uint64_t counts[256];
    count_shown_levels(height.data(), 1, counts);
    const WeightedPoints base = gather_shade_samples(rgb.data(), 64000, counts, 0.25, 1);
    ASSERT_GT(base.weight.size(), 1000u) << "a picture of many colours gives many cells";
    /* Few, spread colours, so that the error carried matters everywhere. */
    Palette palette = {};
    // Only 24 colours exist, repeated through the 256 entries; entry 5 is (35, 2, 33) and so is
    // entry 29. Since indices are compared and not colours, every thread count must also choose
    // the same one among equal entries.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) palette[i][c] = static_cast<std::uint8_t>(((i % 24) * (7 + 6 * c) + c) % 64);
    std::vector<std::uint8_t> base_indices(64000), indices(64000);
    map_to_palette(rgb.data(), palette, false, base_indices.data(), 1);
    const std::vector<std::uint8_t> dithered = dithered_in_one_pass(rgb, palette);
    // The inner product with plus and not-equal counts the positions where the two index lists
    // differ. More than a quarter of the 64000 pixels must, or the dithered comparison would prove
    // little.
    ASSERT_GT(std::inner_product(dithered.begin(), dithered.end(), base_indices.begin(), 0, std::plus<>(),
                                 std::not_equal_to<>()),
              16000)
        << "dithering changes many pixels of this picture";
    for (int threads : {1, 2, 3, 8, 16}) {
        WeightedPoints points = gather_shade_samples(rgb.data(), 64000, counts, 0.25, threads);
        EXPECT_TRUE(points.red == base.red && points.green == base.green && points.blue == base.blue &&
                    points.weight == base.weight)
            << threads << " threads";
        // Refilling the buffer stops the result of the previous run from standing in for pixels
        // that this run failed to write.
        std::fill(indices.begin(), indices.end(), 255);
        map_to_palette(rgb.data(), palette, false, indices.data(), threads);
        EXPECT_TRUE(indices == base_indices) << threads << " threads";
        std::fill(indices.begin(), indices.end(), 255);
        map_to_palette(rgb.data(), palette, true, indices.data(), threads);
        EXPECT_TRUE(indices == dithered) << threads << " threads, dithered";
    }
}

TEST(ImportPalette, DitheringKeepsTheMeanColour) {
    Palette p = {};
    p[1][0] = p[1][1] = p[1][2] = 20;
    p[2][0] = p[2][1] = p[2][2] = 40;
    // Copying the 20 grey into the unused entries leaves just three colours to choose from: black,
    // 20 and 40.
    for (int i = 3; i < 256; ++i) std::memcpy(p[i], p[1], 3);
    std::vector<std::uint8_t> rgb(320 * 200 * 3, 121), indices(64000);   /* 121 is about 29.9 in DAC units */
    // Red alone is enough, because the three channels are equal in every entry of this palette.
    auto mean = [&] {
        double sum = 0;
        for (std::uint8_t k : indices) sum += p[k][0];
        return sum / 64000;
    };
    map_to_palette(rgb.data(), p, false, indices.data());
    // The wanted 29.9 is 9.9 from 20 and 10.1 from 40, so without dithering every pixel takes the
    // 20 grey and the mean is exactly that.
    EXPECT_DOUBLE_EQ(mean(), 20.0);
    map_to_palette(rgb.data(), p, true, indices.data());
    // Dithering has to mix 20 and 40 in nearly equal parts, about 49 percent of them 40, to reach
    // 29.9. A small tolerance is needed because error pushed past the picture's edges is lost.
    EXPECT_NEAR(mean(), 121 * 63.0 / 255, 0.2);
}

}  // namespace
