/* shade_samples.cpp - binning every pixel at every shown level. */
#include "importer/shade_samples.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "importer/parallel.h"

namespace {

/* Weights as integers summing to about 2^16 per pixel, so the cells' sums
   stay exact in 64 bits (64,000 pixels x 2^17 x 255 x 128 < 2^63). */
constexpr double unit = 65536.0;

}  // namespace

WeightedPoints gather_shade_samples(const std::uint8_t* rgb, int pixels, const std::uint64_t level_counts[256],
                                    double photo_weight, int threads) {
    std::uint64_t total = 0;
    for (int l = 0; l < 256; ++l) total += level_counts[l];
    std::uint64_t weight[256];
    for (int l = 0; l < 256; ++l)
        weight[l] = total ? static_cast<std::uint64_t>(std::llround(level_counts[l] * unit / total)) : 0;

    /* Neighbouring levels go in groups of up to four within one half: their
       samples lie within about one cell of each other, so a group's samples
       all go to the cell of their mean, while the sums stay exactly those of
       the separate samples.  For each group and 8-bit value: the cell
       coordinate and the weighted sum, looked up per pixel. */
    struct Group {
        std::uint64_t weight;
        std::uint8_t cell[256];
        std::uint64_t sum[256];
    };
    std::vector<Group> groups;
    auto add_group = [&](int first, int last, std::uint64_t extra_weight_at_127) {
        Group g{};
        for (int l = first; l <= last; ++l) g.weight += weight[l];
        g.weight += extra_weight_at_127;
        if (g.weight == 0) return;
        for (int o = 0; o < 256; ++o) {
            std::uint64_t sum = extra_weight_at_127 * std::uint64_t(shade_value_128ths(o, 127));
            for (int l = first; l <= last; ++l) sum += weight[l] * std::uint64_t(shade_value_128ths(o, l));
            g.sum[o] = sum;
            /* 128ths of an 8-bit value: 512 of them make one cell. */
            g.cell[o] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(sum / g.weight) >> 9);
        }
        groups.push_back(g);
    };
    for (int first = 0; first < 256; first += 4) add_group(first, first + 3, 0);
    /* The pixel itself is its shade at level 127, a group of its own. */
    add_group(0, -1, static_cast<std::uint64_t>(std::llround(photo_weight * unit)));

    /* Each chunk owns the cells of one red coordinate, so chunks write
       apart and every cell's sums are the same whole numbers however the
       chunks fall to threads.  A group's cell coordinate never falls as
       the value rises, so the pixels of one red coordinate are a run of
       the pixels in order of red: sorted once (by counting), then each
       group's run found by its first value per coordinate. */
    constexpr int sides = 64, cells_per_red = sides * sides;
    std::vector<std::uint8_t> by_red(static_cast<std::size_t>(pixels) * 3);
    int red_start[257] = {};
    for (int i = 0; i < pixels; ++i) ++red_start[rgb[3 * i] + 1];
    for (int v = 0; v < 256; ++v) red_start[v + 1] += red_start[v];
    {
        int next[256];
        std::copy(red_start, red_start + 256, next);
        for (int i = 0; i < pixels; ++i) {
            std::uint8_t* to = &by_red[static_cast<std::size_t>(next[rgb[3 * i]]++) * 3];
            to[0] = rgb[3 * i], to[1] = rgb[3 * i + 1], to[2] = rgb[3 * i + 2];
        }
    }
    /* first_value[g][R]: the lowest 8-bit value group g puts at red
       coordinate R or above (256: none). */
    std::vector<std::array<int, sides + 1>> first_value(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        int o = 0;
        for (int r = 0; r <= sides; ++r) {
            while (o < 256 && groups[g].cell[o] < r) ++o;
            first_value[g][static_cast<std::size_t>(r)] = o;
        }
    }
    std::vector<WeightedPoints> parts(sides);
    run_chunks(sides, threads, [&](int red) {
        /* One red coordinate's cells, weight and three sums each: small
           enough to stay in cache, kept by each thread for its next chunk. */
        thread_local std::vector<std::uint64_t> cell;
        cell.assign(std::size_t{cells_per_red} * 4, 0);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const Group& group = groups[g];
            const int first = red_start[first_value[g][static_cast<std::size_t>(red)]];
            const int last = red_start[first_value[g][static_cast<std::size_t>(red) + 1]];
            for (const std::uint8_t* p = &by_red[std::size_t(first) * 3]; p < &by_red[std::size_t(last) * 3]; p += 3) {
                std::uint64_t* c = &cell[std::size_t(group.cell[p[1]] << 6 | group.cell[p[2]]) * 4];
                c[0] += group.weight;
                c[1] += group.sum[p[0]];
                c[2] += group.sum[p[1]];
                c[3] += group.sum[p[2]];
            }
        }
        WeightedPoints& points = parts[static_cast<std::size_t>(red)];
        for (int n = 0; n < cells_per_red; ++n) {
            const std::uint64_t* c = &cell[std::size_t(n) * 4];
            if (c[0] == 0) continue;
            double w = static_cast<double>(c[0]);
            points.red.push_back(static_cast<float>(c[1] / (w * 128.0)));
            points.green.push_back(static_cast<float>(c[2] / (w * 128.0)));
            points.blue.push_back(static_cast<float>(c[3] / (w * 128.0)));
            points.weight.push_back(w / unit);
        }
    });
    WeightedPoints points;
    for (const WeightedPoints& part : parts) {
        points.red.insert(points.red.end(), part.red.begin(), part.red.end());
        points.green.insert(points.green.end(), part.green.begin(), part.green.end());
        points.blue.insert(points.blue.end(), part.blue.begin(), part.blue.end());
        points.weight.insert(points.weight.end(), part.weight.begin(), part.weight.end());
    }
    return points;
}
