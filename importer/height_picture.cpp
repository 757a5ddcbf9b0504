/* height_picture.cpp - luma, a separable Gaussian, the scale. */
#include "importer/height_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "machine/mode13.h"

namespace {

/* One pass of the blur along rows (step 1) or columns (step one row). */
void blur(const std::vector<double>& in, std::vector<double>* out, const std::vector<double>& kernel, bool rows) {
    // The kernel has an odd length, 2 * radius + 1, so its middle entry weighs the pixel itself.
    const int radius = static_cast<int>(kernel.size()) / 2;
    for (int y = 0; y < mode13_height; ++y)
        for (int x = 0; x < mode13_width; ++x) {
            double sum = 0;
            for (int t = -radius; t <= radius; ++t) {
                // Past an edge the border pixel is repeated, so the weights still sum to 1 and the
                // borders do not darken.
                int sx = rows ? std::clamp(x + t, 0, mode13_width - 1) : x;
                int sy = rows ? y : std::clamp(y + t, 0, mode13_height - 1);
                sum += kernel[t + radius] * in[sy * mode13_width + sx];
            }
            (*out)[y * mode13_width + x] = sum;
        }
}

}  // namespace

void make_height_picture(const std::uint8_t* rgb, double relief, double sigma, std::uint8_t* height) {
    std::vector<double> luma(mode13_pixels), work(mode13_pixels);
    for (std::size_t i = 0; i < mode13_pixels; ++i) luma[i] = 0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2];
    if (sigma > 0) {
        // Three sigmas each side hold nearly all of the Gaussian: sigma 1.5 gives radius 5 and 11
        // weights.
        int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
        radius = std::min(radius, mode13_height - 1);
        std::vector<double> kernel(2 * radius + 1);
        double total = 0;
        for (int t = -radius; t <= radius; ++t) total += kernel[t + radius] = std::exp(-t * t / (2 * sigma * sigma));
        // Dividing by the sum keeps a flat area at its own luma after the blur.
        for (double& k : kernel) k /= total;
        // Rows go into work and columns back into luma, so each pass reads unmodified input and
        // the result ends where the last loop reads it.
        blur(luma, &work, kernel, true);
        blur(work, &luma, kernel, false);
    }
    // At relief 0.5 a luma of 100 gives 114; at relief 1 a luma of 200 gives 264, held to 255
    // instead of wrapping to 8.
    for (std::size_t i = 0; i < mode13_pixels; ++i)
        height[i] = static_cast<std::uint8_t>(std::clamp(std::lround(64 + relief * luma[i]), 0L, 255L));
}
