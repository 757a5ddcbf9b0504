/* block_reduce.cpp - block means in linear light, row by row. */
#include "importer/block_reduce.h"

#include <algorithm>
#include <cmath>

namespace {

// Shrinks a picture block by block while its rows arrive. start_block_reduction sets up the state
// and must come first; add_block_row then adds each row's linear values to one sum per reduced
// column and channel, and emit_row turns the sums into a row of output when a block row is
// complete or the picture ends. Two lookup tables, built once, replace the power function per
// pixel. A black and a white pixel average to linear 0.5, which comes out as 188 and not 128.
double srgb_to_linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

struct Tables {
    float linear[256];   /* each 8-bit sRGB value in linear light */
    /* rounding[v]: the linear value at sRGB (v + 0.5) / 255, where the
       rounding in sRGB passes from v to v + 1 */
    float rounding[255];
};

const Tables& tables() {
    static const Tables t = [] {
        Tables made{};
        for (int v = 0; v < 256; ++v) made.linear[v] = static_cast<float>(srgb_to_linear(v / 255.0));
        for (int v = 0; v < 255; ++v) made.rounding[v] = static_cast<float>(srgb_to_linear((v + 0.5) / 255.0));
        return made;
    }();
    return t;
}

/* The 8-bit sRGB value nearest to linear `value`, rounded in sRGB. */
std::uint8_t to_srgb(const Tables& t, float value) {
    // Counts the thresholds at or below `value`: 0 of them gives 0, all 255 give 255, so a sum
    // slightly above 1 from float rounding still stays in range.
    return static_cast<std::uint8_t>(std::upper_bound(t.rounding, t.rounding + 255, value) - t.rounding);
}

void emit_row(BlockReduction* r, int rows_in_block) {
    const Tables& t = tables();
    const int out_width = reduced_side(r->width, r->factor);
    // rows_in already counts the row just added, hence the - 1: with a factor of 4, rows_in 4
    // writes row 0 and a last rows_in of 5 writes row 1.
    std::uint8_t* to = r->out + static_cast<std::size_t>((r->rows_in - 1) / r->factor) * out_width * 3;
    for (int x = 0; x < out_width; ++x) {
        // The last block may be narrower: a width of 10 by 4 gives blocks of 4, 4 and 2 columns,
        // and the mean must divide by the pixels really summed.
        const int columns = std::min(r->factor, r->width - x * r->factor);
        const float share = 1.0f / static_cast<float>(columns * rows_in_block);
        for (int c = 0; c < 3; ++c) to[3 * x + c] = to_srgb(t, r->sums[std::size_t(3 * x + c)] * share);
    }
    // The next block row starts from zero in the same buffer.
    std::fill(r->sums.begin(), r->sums.end(), 0.0f);
}

}  // namespace

void start_block_reduction(BlockReduction* r, int width, int height, int factor, std::uint8_t* out) {
    r->width = width, r->height = height, r->factor = factor, r->rows_in = 0, r->out = out;
    r->sums.assign(static_cast<std::size_t>(reduced_side(width, factor)) * 3, 0.0f);
    (void)tables();
}

void add_block_row(BlockReduction* r, const std::uint8_t* rgb) {
    const Tables& t = tables();
    float* sums = r->sums.data();
    for (int x = 0, column = 0; x < r->width; x += r->factor, ++column) {
        const int end = std::min(x + r->factor, r->width);
        float red = 0, green = 0, blue = 0;
        for (int i = x; i < end; ++i)
            red += t.linear[rgb[3 * i]], green += t.linear[rgb[3 * i + 1]], blue += t.linear[rgb[3 * i + 2]];
        sums[3 * column] += red, sums[3 * column + 1] += green, sums[3 * column + 2] += blue;
    }
    ++r->rows_in;
    if (r->rows_in % r->factor == 0) emit_row(r, r->factor);
    else if (r->rows_in == r->height) emit_row(r, r->height % r->factor);
}

void block_reduce(const std::uint8_t* rgb, int width, int height, int factor, std::uint8_t* out) {
    BlockReduction r;
    start_block_reduction(&r, width, height, factor, out);
    for (int y = 0; y < height; ++y) add_block_row(&r, rgb + static_cast<std::size_t>(y) * width * 3);
}
