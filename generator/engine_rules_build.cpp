/* engine_rules_build.cpp - Build's PALETTE.DAT: the 6-bit palette, the
   shade count, the shade tables and the translucency table, each entry
   the exact nearest by the weighted distance on 6-bit values.

   Reserved columns are themselves in every shade table.  The translucency
   table has no light rows: every pair is searched, a reserved colour's
   included, and a reserved entry is never chosen. */
#include <memory>

#include "generator/engine_rules.h"

namespace {

constexpr std::size_t palette_bytes = 768;

}  // namespace

void build_build_rules(const EnginePalette& palette, const TableOptions& options, std::uint8_t* out) {
    std::uint8_t pal[256][3];
    engine_palette_6bit(palette, pal);
    bool candidate[256], reserved[256];
    engine_candidates(options, 256, candidate);
    engine_reserved(options, reserved);
    NearestIntegerSet set;
    nearest_integer_prepare(&set, pal, 256, candidate, options.weights, 1);
    const auto memo = std::make_unique<NearestIntegerMemo>();

    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) out[i * 3 + k] = pal[i][k];
    const int n = options.shades;
    out[palette_bytes] = static_cast<std::uint8_t>(n & 0xFF);
    out[palette_bytes + 1] = static_cast<std::uint8_t>(n >> 8);

    std::uint8_t* shades = out + palette_bytes + 2;
    for (int s = 0; s < n; ++s) {
        const std::int64_t t = (static_cast<std::int64_t>(n - s) * 65536) / n;
        for (int c = 0; c < 256; ++c) {
            if (reserved[c]) {
                shades[s * 256 + c] = static_cast<std::uint8_t>(c);
                continue;
            }
            std::int32_t target[3];
            for (int k = 0; k < 3; ++k) target[k] = static_cast<std::int32_t>((pal[c][k] * t + 32768) >> 16);
            const int hint = s == 0 ? c : shades[(s - 1) * 256 + c];
            shades[s * 256 + c] =
                static_cast<std::uint8_t>(nearest_integer_remembered(set, memo.get(), NearestStart::plain, target, hint));
        }
    }

    /* Entry (i, j), byte i * 256 + j: colour i moved ratio / 256 of the way
       to colour j: half a step added, then the arithmetic shift, which
       rounds toward minus infinity (so a halfway difference rounds up, also
       when it is negative). */
    std::uint8_t* translucency = shades + 256 * n;
    const int ratio = options.translucency;
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            std::int32_t target[3];
            for (int k = 0; k < 3; ++k) target[k] = pal[i][k] + (((pal[j][k] - pal[i][k]) * ratio + 128) >> 8);
            const int hint = j == 0 ? -1 : translucency[i * 256 + j - 1];
            translucency[i * 256 + j] =
                static_cast<std::uint8_t>(nearest_integer_remembered(set, memo.get(), NearestStart::plain, target, hint));
        }
}

bool build_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column,
                        double rgb[3]) {
    if (table_entry_reserved(options, column)) return false;
    const double factor = static_cast<double>(options.shades - row) / options.shades;
    for (int k = 0; k < 3; ++k) rgb[k] = palette_channel_8bit(palette, column, k) * factor;
    return true;
}
