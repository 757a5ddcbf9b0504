/* engine_reference.cpp - the engines' rules' formulas, scanned entry by entry. */
#include "reference/engine_reference.h"

#include <cfenv>
#include <cmath>

namespace {

// Builds shade tables by brute force, one target colour at a time. engine_table_reference picks
// doom, quake or build from the format. Each has literal_for fill a Literal with the palette and
// the entries a match may use, works out targets per shade and colour, and stores the index the
// scan returns. The distance here is weighted per channel and summed in 64 bits; build alone
// changes the weights from 1.
std::int64_t squared(const int t[3], const int p[3], const int w[3]) {
    std::int64_t sum = 0;
    for (int k = 0; k < 3; ++k) sum += static_cast<std::int64_t>(w[k]) * (t[k] - p[k]) * (t[k] - p[k]);
    return sum;
}

struct Literal {
    int pal[256][3];          /* at the rule's depth, times `scale` */
    bool allowed[256];
    int weights[3] = {1, 1, 1};

    int lowest_allowed() const {
        for (int j = 0; j < 256; ++j)
            if (allowed[j]) return j;
        return -1;
    }
    /* The scan from (lowest allowed, start), strict less-than. */
    int from(const int t[3], std::int64_t start) const {
        // An entry wins only by beating `start`, so when none does the lowest allowed index comes
        // back, however far off it is. With no entry allowed the result is -1.
        std::int64_t best = start;
        int index = lowest_allowed();
        for (int j = 0; j < 256; ++j) {
            if (!allowed[j]) continue;
            const std::int64_t d = squared(t, pal[j], weights);
            // Strict less-than leaves a tie with the lower index.
            if (d < best) best = d, index = j;
        }
        return index;
    }
    int nearest(const int t[3]) const { return from(t, INT64_MAX); }
};

Literal literal_for(const EnginePalette& palette, const TableOptions& options, int bits, int scale, int entries) {
    Literal l;
    for (int j = 0; j < 256; ++j) {
        for (int k = 0; k < 3; ++k)
            l.pal[j][k] = scale * (bits == 8 ? palette_channel_8bit(palette, j, k) : palette_channel_6bit(palette, j, k));
        // `entries` cuts the top of the palette out of the search: quake passes 255, so entry 255
        // is not matched there.
        l.allowed[j] = j < entries && !table_entry_reserved(options, j);
    }
    return l;
}

int rgb8(const EnginePalette& p, int j, int k) { return palette_channel_8bit(p, j, k); }

// As the start of a scan this admits only entries nearer than twice the target's squared length. A
// black target gives 0, which nothing beats, so it maps to the lowest allowed entry.
std::int64_t twice_length(const int t[3]) { return 2LL * (t[0] * t[0] + t[1] * t[1] + t[2] * t[2]); }

void doom(const EnginePalette& p, const TableOptions& o, std::vector<std::uint8_t>& out) {
    out.assign(34 * 256, 0);
    if (o.rules == TableRules::freedoom) {
        const Literal scaled = literal_for(p, o, 8, 32, 256), plain = literal_for(p, o, 8, 1, 256);
        for (int i = 0; i < 32; ++i)
            for (int c = 0; c < 256; ++c) {
                int t[3];
                // Both sides carry a factor of 32, so nothing is rounded: in row 16 a channel of
                // 100 gives 1600, exactly entry value 50 times 32.
                for (int k = 0; k < 3; ++k) t[k] = (32 - i) * rgb8(p, c, k);
                out[i * 256 + c] = table_entry_reserved(o, c) ? c : scaled.nearest(t);
            }
        const int black[3] = {0, 0, 0};
        for (int c = 0; c < 256; ++c) {
            const double r = rgb8(p, c, 0), g = rgb8(p, c, 1), b = rgb8(p, c, 2);
            // nearbyint follows the current rounding mode, so it is set first; halves go to even.
            std::fesetround(FE_TONEAREST);
            const int grey = static_cast<int>(std::nearbyint(0.2126 * r + 0.7152 * g + 0.0722 * b));
            const int t[3] = {255 - grey, 255 - grey, 255 - grey};
            out[32 * 256 + c] = plain.nearest(t);
            out[33 * 256 + c] = plain.nearest(black);
        }
        return;
    }
    const Literal l = literal_for(p, o, 8, 1, 256);
    for (int row = 0; row < 32; ++row)
        for (int c = 0; c < 256; ++c) {
            int t[3];
            // Adding 16 rounds to nearest: 101 in row 16 is 1632 / 32 = 51. Row 0 keeps the colour
            // unchanged.
            for (int k = 0; k < 3; ++k) t[k] = (rgb8(p, c, k) * (32 - row) + 16) / 32;
            out[row * 256 + c] = table_entry_reserved(o, c) ? c : l.from(t, twice_length(t));
        }
    for (int c = 0; c < 256; ++c) {
        double red = rgb8(p, c, 0) / 256.0, green = rgb8(p, c, 1) / 256.0, blue = rgb8(p, c, 2) / 256.0;
        double gray = red * 0.299 + green * 0.587 + blue * 0.144;
        gray = 1.0 - gray;
        const int v = static_cast<int>(gray * 255);
        const int t[3] = {v, v, v};
        out[32 * 256 + c] = l.from(t, twice_length(t));
    }
}

void quake(const EnginePalette& p, const TableOptions& o, std::vector<std::uint8_t>& out) {
    if (o.rules == TableRules::overbright) {
        out.assign(64 * 256, 0);
        const Literal l = literal_for(p, o, 8, 1, 256);
        for (int y = 0; y < 64; ++y)
            for (int c = 0; c < 256; ++c) {
                int t[3];
                for (int k = 0; k < 3; ++k) {
                    // Row 31 is the unchanged colour; lower rows brighten up to the clamp and
                    // later ones darken. A channel of 100 gives 197 in row 0 and 0 in row 63.
                    const int v = (rgb8(p, c, k) * (63 - y) + 16) >> 5;
                    t[k] = v > 255 ? 255 : v;
                }
                out[y * 256 + c] = c >= 224 || table_entry_reserved(o, c) ? c : l.nearest(t);
            }
        return;
    }
    const int levels = o.levels, brights = o.fullbrights;
    // The extra byte after the rows holds the fullbright count.
    out.assign(256 * levels + 1, 0);
    const Literal l = literal_for(p, o, 8, 1, 255);
    for (int c = 0; c < 256; ++c) out[c] = c;
    for (int row = 1; row < levels; ++row) {
        // Computed in double, then narrowed to float; the precision decides which way borderline
        // channels round. The last row gets 0, a black target.
        float frac = 1.0 - (float)row / (levels - 1);
        for (int c = 0; c < 256; ++c) {
            if (c >= 256 - brights || table_entry_reserved(o, c)) {
                out[row * 256 + c] = c;
                continue;
            }
            int t[3];
            for (int k = 0; k < 3; ++k) t[k] = (int)(rgb8(p, c, k) * frac + 0.5);
            out[row * 256 + c] = l.from(t, twice_length(t));
        }
    }
    out[256 * levels] = static_cast<std::uint8_t>(brights);
}

void build(const EnginePalette& p, const TableOptions& o, std::vector<std::uint8_t>& out) {
    const int n = o.shades;
    Literal l = literal_for(p, o, 6, 1, 256);
    for (int k = 0; k < 3; ++k) l.weights[k] = o.weights[k];
    // The file opens with the 6-bit palette, then the shade count, low byte first.
    for (int j = 0; j < 256; ++j)
        for (int k = 0; k < 3; ++k) out.push_back(l.pal[j][k]);
    out.push_back(n & 255);
    out.push_back(n >> 8);
    for (int s = 0; s < n; ++s) {
        // A 16.16 fraction, 65536 at shade 0. Halfway, 63 becomes 31.5 and the added 32768 rounds
        // it to 32.
        const std::int64_t t = ((std::int64_t)(n - s) * 65536) / n;
        for (int c = 0; c < 256; ++c) {
            int target[3];
            for (int k = 0; k < 3; ++k) target[k] = (int)((l.pal[c][k] * t + 32768) >> 16);
            out.push_back(table_entry_reserved(o, c) ? c : l.nearest(target));
        }
    }
    // Row i is the starting colour, moved toward j by translucency / 256. Reserved entries get no
    // exemption here, unlike in the shades.
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            int target[3];
            for (int k = 0; k < 3; ++k) {
                // The 128 rounds to nearest. From 10 to 6 at translucency 128 gives -384, floored
                // to -2, so 8; integer division would give 9.
                const int difference = (l.pal[j][k] - l.pal[i][k]) * o.translucency + 128;
                /* A shift toward minus infinity, written as a floor. */
                target[k] = l.pal[i][k] + static_cast<int>(std::floor(difference / 256.0));
            }
            out.push_back(l.nearest(target));
        }
}

}  // namespace

std::vector<std::uint8_t> engine_table_reference(const EnginePalette& palette, const TableOptions& options) {
    std::vector<std::uint8_t> out;
    switch (options.format) {
    case TableFormat::doom_colormap: doom(palette, options, out); break;
    case TableFormat::quake_colormap: quake(palette, options, out); break;
    case TableFormat::build_palette: build(palette, options, out); break;
    case TableFormat::fog: break;
    }
    return out;
}
