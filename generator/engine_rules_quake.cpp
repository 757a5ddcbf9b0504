/* engine_rules_quake.cpp - Quake's colormap.lmp, by id's qlumpy (rows
   toward black, the fullbright columns kept, a trailing count byte) or by
   LibreQuake's tool (64 rows from twice the light to black). */
#include <algorithm>
#include <memory>

#include "generator/engine_rules.h"

namespace {

// Fills a 256-column light table row by row and tells which colour a single entry aims for.
// build_quake_rules widens the palette to 8 bits and picks one of two builders; both copy the kept
// columns through and search the rest, handing each search the entry found one row up.
// quake_entry_target repeats the same kept tests and light factors without rounding, so a change
// to a rule must be made in both places.
constexpr int overbright_rows = 64;
constexpr int overbright_first_kept = 224;
constexpr int unit_weights[3] = {1, 1, 1};

/* qlumpy's fraction as it computes it: a float quotient, subtracted from
   the double 1.0, kept in a float. */
float qlumpy_fraction(int level, int levels) {
    // levels must be at least 2, or the divisor is zero. With 64 levels, level 0 gives 1.0, level
    // 1 about 0.984 and level 63 exactly 0.
    return static_cast<float>(1.0 - static_cast<float>(level) / static_cast<float>(levels - 1));
}

bool qlumpy_kept(const TableOptions& options, int column) {
    // The first test holds even when a given reserve list leaves these columns out: with 32
    // fullbrights, 224..255 stay themselves either way.
    return column >= 256 - options.fullbrights || table_entry_reserved(options, column);
}

bool overbright_kept(const TableOptions& options, int column) {
    return column >= overbright_first_kept || table_entry_reserved(options, column);
}

void build_qlumpy(const std::uint8_t pal[256][3], const TableOptions& options, std::uint8_t* out) {
    bool candidate[256];
    engine_candidates(options, 255, candidate);   /* 255 is transparent */
    NearestIntegerSet set;
    nearest_integer_prepare(&set, pal, 256, candidate, unit_weights, 1);
    const auto memo = std::make_unique<NearestIntegerMemo>();
    const int levels = options.levels;
    for (int c = 0; c < 256; ++c) out[c] = static_cast<std::uint8_t>(c);
    for (int l = 1; l < levels; ++l) {
        const float frac = qlumpy_fraction(l, levels);
        for (int c = 0; c < 256; ++c) {
            if (qlumpy_kept(options, c)) {
                out[l * 256 + c] = static_cast<std::uint8_t>(c);
                continue;
            }
            std::int32_t t[3];
            // Adding 0.5 before the cast rounds to nearest: 100 at 0.984 gives 98.9, stored as 98.
            for (int k = 0; k < 3; ++k) t[k] = static_cast<std::int32_t>(static_cast<float>(pal[c][k]) * frac + 0.5);
            out[l * 256 + c] = static_cast<std::uint8_t>(
                nearest_integer_remembered(set, memo.get(), NearestStart::twice_length, t, out[(l - 1) * 256 + c]));
        }
    }
    /* 256 fullbrights do not fit the byte: it holds the count's low 8 bits,
       as the tool's byte store does. */
    out[256 * levels] = static_cast<std::uint8_t>(options.fullbrights);
}

void build_overbright(const std::uint8_t pal[256][3], const TableOptions& options, std::uint8_t* out) {
    bool candidate[256];
    // Columns 224..255 are copied through but stay candidates unless reserved, so a darkened
    // column may land on them.
    engine_candidates(options, 256, candidate);
    NearestIntegerSet set;
    nearest_integer_prepare(&set, pal, 256, candidate, unit_weights, 1);
    const auto memo = std::make_unique<NearestIntegerMemo>();
    for (int y = 0; y < overbright_rows; ++y)
        for (int c = 0; c < 256; ++c) {
            if (overbright_kept(options, c)) {
                out[y * 256 + c] = static_cast<std::uint8_t>(c);
                continue;
            }
            std::int32_t t[3];
            // Row 31 multiplies by 32 and returns the channel unchanged; row 0 multiplies by 63,
            // so 100 becomes 6316 >> 5 = 197, and 200 would be 394 before the cap.
            for (int k = 0; k < 3; ++k) t[k] = std::min(255, (pal[c][k] * (63 - y) + 16) >> 5);
            // The top row has none above it, and indexing one would read before the buffer.
            const int hint = y == 0 ? -1 : out[(y - 1) * 256 + c];
            out[y * 256 + c] =
                static_cast<std::uint8_t>(nearest_integer_remembered(set, memo.get(), NearestStart::plain, t, hint));
        }
}

}  // namespace

void build_quake_rules(const EnginePalette& palette, const TableOptions& options, std::uint8_t* out) {
    std::uint8_t pal[256][3];
    engine_palette_8bit(palette, pal);
    if (options.rules == TableRules::overbright)
        build_overbright(pal, options, out);
    else
        build_qlumpy(pal, options, out);
}

bool quake_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column,
                        double rgb[3]) {
    double factor;
    if (options.rules == TableRules::overbright) {
        if (overbright_kept(options, column)) return false;
        factor = (63 - row) / 32.0;
    } else {
        // Row 0 is copied, not searched, so it has no target.
        if (row == 0 || qlumpy_kept(options, column)) return false;
        factor = qlumpy_fraction(row, options.levels);
    }
    for (int k = 0; k < 3; ++k) rgb[k] = std::min(255.0, palette_channel_8bit(palette, column, k) * factor);
    return true;
}
