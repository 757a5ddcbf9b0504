/* height_picture.cpp - luma, a separable Gaussian, the scale. */
#include "importer/height_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/* One pass of the blur along rows (step 1) or columns (step 320). */
void blur(const std::vector<double>& in, std::vector<double>* out, const std::vector<double>& kernel, bool rows) {
    const int radius = static_cast<int>(kernel.size()) / 2;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            double sum = 0;
            for (int t = -radius; t <= radius; ++t) {
                int sx = rows ? std::clamp(x + t, 0, 319) : x;
                int sy = rows ? y : std::clamp(y + t, 0, 199);
                sum += kernel[t + radius] * in[sy * 320 + sx];
            }
            (*out)[y * 320 + x] = sum;
        }
}

}  // namespace

void make_height_picture(const std::uint8_t* rgb, double relief, double sigma, std::uint8_t* height) {
    std::vector<double> luma(64000), work(64000);
    for (int i = 0; i < 64000; ++i) luma[i] = 0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2];
    if (sigma > 0) {
        int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
        radius = std::min(radius, 199);
        std::vector<double> kernel(2 * radius + 1);
        double total = 0;
        for (int t = -radius; t <= radius; ++t) total += kernel[t + radius] = std::exp(-t * t / (2 * sigma * sigma));
        for (double& k : kernel) k /= total;
        blur(luma, &work, kernel, true);
        blur(work, &luma, kernel, false);
    }
    for (int i = 0; i < 64000; ++i)
        height[i] = static_cast<std::uint8_t>(std::clamp(std::lround(64 + relief * luma[i]), 0L, 255L));
}
