/* engine_build_grid_test.cpp - how far Build's own colour matcher, a
   cached grid search, is from the exact nearest that build-palette uses.

   Build's engine puts the 6-bit palette into an 8 x 8 x 8 grid of cells 8
   units wide and searches the target's cell and its 26 neighbours: its
   own cell first, each cell's entries in index order, keeping an entry only
   when strictly nearer than the best, which starts at the distance from
   the target to the nearest face of that 3 x 3 x 3 block (plus one).  What
   lies outside the block is at least that far, so an entry found is a
   nearest one; but among equally near entries it keeps the first it meets
   in that cell order, not the lowest index, and when the block holds none
   near enough it scans every entry from 255 down, keeping the highest
   index of a tie.  So the two differ only on ties: this test measures how
   often, and checks that the grid never finds a farther colour. */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine_palettes.h"
#include "generator/engine_table.h"

namespace {

struct BuildGrid {
    int pal[256][3];
    int w[3];
    std::vector<int> cell[10 * 10 * 10];

    BuildGrid(const EnginePalette& palette, const int weights[3]) {
        for (int c = 0; c < 3; ++c) w[c] = weights[c];
        for (int i = 0; i < 256; ++i) {
            for (int c = 0; c < 3; ++c) pal[i][c] = palette_channel_6bit(palette, i, c);
            cell[place(pal[i], 0, 0, 0)].push_back(i);
        }
    }
    static int place(const int v[3], int dr, int dg, int db) {
        return ((v[0] >> 3) + 1 + dr) * 100 + ((v[1] >> 3) + 1 + dg) * 10 + (v[2] >> 3) + 1 + db;
    }
    long distance(const int t[3], int i) const {
        long d = 0;
        for (int c = 0; c < 3; ++c) d += static_cast<long>(w[c]) * (t[c] - pal[i][c]) * (t[c] - pal[i][c]);
        return d;
    }
    int search(const int t[3]) const {
        long best = -1;
        for (int c = 0; c < 3; ++c) {
            const int m = t[c] & 7, face = std::min(m, 8 - m) + 8;
            const long d = static_cast<long>(w[c]) * face * face;
            best = best < 0 ? d : std::min(best, d);
        }
        ++best;
        /* Its own cell first, then the others from the last down, the
           swapped place holding the far corner. */
        std::vector<int> order;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dg = -1; dg <= 1; ++dg)
                for (int db = -1; db <= 1; ++db) order.push_back(place(t, dr, dg, db));
        std::swap(order[13], order[26]);
        int found = -1;
        for (int k = 26; k >= 0; --k)
            for (int i : cell[order[k]]) {
                const long d = distance(t, i);
                if (d < best) best = d, found = i;
            }
        if (found >= 0) return found;
        best = -1;
        for (int i = 255; i >= 0; --i) {
            const long d = distance(t, i);
            if (best < 0 || d < best) best = d, found = i;
        }
        return found;
    }
};

TEST(EngineBuildGrid, BuildsGridSearchDiffersFromTheExactNearestOnlyOnTies) {
    TableOptions options;
    options.format = TableFormat::build_palette;
    long entries = 0, differing = 0;
    for (const NamedPalette& p : test_palettes()) {
        std::vector<std::uint8_t> file;
        std::string error;
        ASSERT_TRUE(build_engine_table(p.palette, options, &file, &error)) << error;
        const BuildGrid grid(p.palette, options.weights);
        const int n = options.shades;
        long here = 0;
        auto check = [&](const int t[3], int exact) {
            const int g = grid.search(t);
            ASSERT_EQ(grid.distance(t, g), grid.distance(t, exact)) << p.name << ": the grid found a farther colour";
            here += g != exact;
        };
        for (int s = 0; s < n; ++s)
            for (int c = 0; c < 256; ++c) {
                const long f = (static_cast<long>(n - s) * 65536) / n;
                int t[3];
                for (int k = 0; k < 3; ++k) t[k] = static_cast<int>((grid.pal[c][k] * f + 32768) >> 16);
                check(t, file[770 + s * 256 + c]);
            }
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j) {
                int t[3];
                for (int k = 0; k < 3; ++k)
                    t[k] = grid.pal[i][k] + (((grid.pal[j][k] - grid.pal[i][k]) * options.translucency + 128) >> 8);
                check(t, file[770 + n * 256 + i * 256 + j]);
            }
        const long size = n * 256 + 65536;
        std::printf("%s: Build's grid search picks another of equally near colours in %ld of %ld entries (%.2f%%)\n",
                    p.name, here, size, 100.0 * here / size);
        entries += size;
        differing += here;
    }
    /* The palettes with duplicate colours tie everywhere: some entries
       must differ, or the comparison is not seeing the grid's order. */
    EXPECT_GT(differing, 0);
    RecordProperty("differing_entries", std::to_string(differing) + " of " + std::to_string(entries));
}

}  // namespace
