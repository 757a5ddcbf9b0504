/* shade_samples.cpp - binning every pixel at every shown level. */
#include "importer/shade_samples.h"

#include <cmath>

namespace {

/* Weights as integers summing to about 2^16 per pixel, so the cells' sums
   stay exact in 64 bits (64,000 pixels x 2^17 x 255 x 128 < 2^63). */
constexpr double unit = 65536.0;

}  // namespace

WeightedPoints gather_shade_samples(const std::uint8_t* rgb, int pixels, const std::uint64_t level_counts[256],
                                    double photo_weight) {
    std::uint64_t total = 0;
    for (int l = 0; l < 256; ++l) total += level_counts[l];
    int levels[257];
    std::uint64_t weights[257];
    int used = 0;
    for (int l = 0; l < 256; ++l) {
        std::uint64_t w = total ? static_cast<std::uint64_t>(std::llround(level_counts[l] * unit / total)) : 0;
        if (w > 0) levels[used] = l, weights[used++] = w;
    }
    /* The pixel itself is its shade at level 127. */
    std::uint64_t own = static_cast<std::uint64_t>(std::llround(photo_weight * unit));
    if (own > 0) levels[used] = 127, weights[used++] = own;

    constexpr int cells = 64 * 64 * 64;
    std::vector<std::uint64_t> cell_weight(cells, 0), cell_sum(std::size_t{cells} * 3, 0);
    for (int i = 0; i < pixels; ++i) {
        int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        for (int n = 0; n < used; ++n) {
            int sr = shade_value_128ths(r, levels[n]), sg = shade_value_128ths(g, levels[n]),
                sb = shade_value_128ths(b, levels[n]);
            /* 128ths of an 8-bit value: 512 of them make one cell. */
            int cell = (sr >> 9) << 12 | (sg >> 9) << 6 | (sb >> 9);
            std::uint64_t w = weights[n];
            cell_weight[cell] += w;
            cell_sum[3 * cell] += w * sr;
            cell_sum[3 * cell + 1] += w * sg;
            cell_sum[3 * cell + 2] += w * sb;
        }
    }
    WeightedPoints points;
    for (int c = 0; c < cells; ++c) {
        if (cell_weight[c] == 0) continue;
        double w = static_cast<double>(cell_weight[c]);
        points.red.push_back(static_cast<float>(cell_sum[3 * c] / (w * 128.0)));
        points.green.push_back(static_cast<float>(cell_sum[3 * c + 1] / (w * 128.0)));
        points.blue.push_back(static_cast<float>(cell_sum[3 * c + 2] / (w * 128.0)));
        points.weight.push_back(w / unit);
    }
    return points;
}
