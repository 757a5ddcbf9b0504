/* photo_palette.cpp - samples, k-means and the loader's constraints. */
#include "importer/photo_palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "importer/light_levels.h"
#include "importer/shade_samples.h"
#include "machine/mode13.h"

std::uint8_t nearest_dac_value(float value) {
    int best = 0;
    float best_distance = 1e9f;
    for (int v = 0; v < 64; ++v) {
        // The strict comparison gives a tie to the lower v: 100 lies 3 from v = 24 (shown as 97)
        // and 1 from v = 25 (101), so 25 wins, while 2 lies midway between 0 and 4 and gives 0.
        float d = std::fabs(static_cast<float>((v << 2) | (v >> 4)) - value);
        if (d < best_distance) best_distance = d, best = v;
    }
    return static_cast<std::uint8_t>(best);
}

void palette_from_centres(const std::vector<Centre>& centres, Palette palette) {
    struct Entry {
        std::uint8_t rgb[3];
    };
    std::vector<Entry> entries;
    // Centre 0 is left out because the cleared table already supplies black at entry 0.
    for (std::size_t j = 1; j < centres.size(); ++j)
        entries.push_back({{nearest_dac_value(centres[j].red), nearest_dac_value(centres[j].green),
                            nearest_dac_value(centres[j].blue)}});
    // Equal luminance falls back to red, green, then blue, so the order depends on the colours
    // alone, not on the order of the centres.
    auto darker = [](const Entry& a, const Entry& b) {
        int la = 299 * a.rgb[0] + 587 * a.rgb[1] + 114 * a.rgb[2];
        int lb = 299 * b.rgb[0] + 587 * b.rgb[1] + 114 * b.rgb[2];
        if (la != lb) return la < lb;
        return std::lexicographical_compare(a.rgb, a.rgb + 3, b.rgb, b.rgb + 3);
    };
    std::stable_sort(entries.begin(), entries.end(), darker);
    // sizeof must name the type, since the parameter is only a pointer; clearing also blackens
    // entries that get no centre.
    std::memset(palette, 0, sizeof(Palette));
    for (std::size_t j = 0; j < entries.size() && j < 254; ++j)
        std::memcpy(palette[j + 1], entries[j].rgb, 3);
}

void build_photo_palette(const std::uint8_t* rgb, const std::uint8_t* height, int threads, Palette palette) {
    std::uint64_t levels[256];
    count_shown_levels(height, threads, levels);
    // Samples stay in 8-bit units, as nearest_dac_value expects.
    WeightedPoints points = gather_shade_samples(rgb, static_cast<int>(mode13_pixels), levels, unlit_photo_weight, threads);
    std::vector<Centre> centres = weighted_kmeans(points, 255, Centre{0, 0, 0}, threads);
    palette_from_centres(centres, palette);
}
