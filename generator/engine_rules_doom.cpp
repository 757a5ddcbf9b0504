/* engine_rules_doom.cpp - Doom's COLORMAP: 32 light rows, the
   invulnerability row and a black row, by id's tool or by Freedoom's.

   Reserved columns are themselves in the light rows.  Rows 32 and 33 are
   not light rows: every column there is searched (under id's rule row 33
   is the constant 0 its tool writes), and a reserved entry is never chosen. */
#include <cmath>
#include <memory>

#include "generator/engine_rules.h"

namespace {

constexpr int light_rows = 32;
constexpr int invulnerability_row = 32;
constexpr int black_row = 33;
constexpr int unit_weights[3] = {1, 1, 1};

/* id's inverse grey, its weights as they are (0.144 for blue). */
double id_inverse_grey(const std::uint8_t rgb[3]) {
    const double r = rgb[0] / 256.0, g = rgb[1] / 256.0, b = rgb[2] / 256.0;
    double grey = r * 0.299 + g * 0.587 + b * 0.144;
    grey = 1.0 - grey;
    return grey * 255;
}

/* Freedoom's luminance before rounding, evaluated left to right. */
double freedoom_luminance(const std::uint8_t rgb[3]) { return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]; }

/* Rounds half to even whatever the floating-point rounding mode. */
int round_half_even(double x) {
    const double low = std::floor(x);
    const double rest = x - low;
    int n = static_cast<int>(low);
    if (rest > 0.5 || (rest == 0.5 && (n % 2) != 0)) ++n;
    return n;
}

void build_id(const std::uint8_t pal[256][3], const bool candidate[256], const bool reserved[256],
              std::uint8_t* out) {
    NearestIntegerSet set;
    nearest_integer_prepare(&set, pal, 256, candidate, unit_weights, 1);
    const auto memo = std::make_unique<NearestIntegerMemo>();
    for (int l = 0; l < light_rows; ++l)
        for (int c = 0; c < 256; ++c) {
            if (reserved[c]) {
                out[l * 256 + c] = static_cast<std::uint8_t>(c);
                continue;
            }
            std::int32_t t[3];
            for (int k = 0; k < 3; ++k) t[k] = (pal[c][k] * (32 - l) + 16) / 32;
            const int hint = l == 0 ? c : out[(l - 1) * 256 + c];
            out[l * 256 + c] =
                static_cast<std::uint8_t>(nearest_integer_remembered(set, memo.get(), NearestStart::twice_length, t, hint));
        }
    for (int c = 0; c < 256; ++c) {
        const std::int32_t grey = static_cast<std::int32_t>(id_inverse_grey(pal[c]));
        const std::int32_t t[3] = {grey, grey, grey};
        out[invulnerability_row * 256 + c] =
            static_cast<std::uint8_t>(nearest_integer_remembered(set, memo.get(), NearestStart::twice_length, t));
        out[black_row * 256 + c] = 0;
    }
}

void build_freedoom(const std::uint8_t pal[256][3], const bool candidate[256], const bool reserved[256],
                    std::uint8_t* out) {
    /* Light rows compare (32 - i) * c with 32 * P: the unrounded target
       scaled by 32, so the comparison is exact in integers. */
    NearestIntegerSet scaled, plain;
    nearest_integer_prepare(&scaled, pal, 256, candidate, unit_weights, 32);
    nearest_integer_prepare(&plain, pal, 256, candidate, unit_weights, 1);
    const auto plain_memo = std::make_unique<NearestIntegerMemo>();
    for (int i = 0; i < light_rows; ++i)
        for (int c = 0; c < 256; ++c) {
            if (reserved[c]) {
                out[i * 256 + c] = static_cast<std::uint8_t>(c);
                continue;
            }
            std::int32_t t[3];
            for (int k = 0; k < 3; ++k) t[k] = (32 - i) * pal[c][k];
            const int hint = i == 0 ? c : out[(i - 1) * 256 + c];
            /* Scaled targets seldom repeat: no memo. */
            out[i * 256 + c] = static_cast<std::uint8_t>(nearest_integer(scaled, t, hint));
        }
    const std::int32_t black[3] = {0, 0, 0};
    const std::uint8_t nearest_black = static_cast<std::uint8_t>(nearest_integer(plain, black));
    for (int c = 0; c < 256; ++c) {
        const std::int32_t v = 255 - round_half_even(freedoom_luminance(pal[c]));
        const std::int32_t t[3] = {v, v, v};
        out[invulnerability_row * 256 + c] =
            static_cast<std::uint8_t>(nearest_integer_remembered(plain, plain_memo.get(), NearestStart::plain, t));
        out[black_row * 256 + c] = nearest_black;
    }
}

}  // namespace

void build_doom_rules(const EnginePalette& palette, const TableOptions& options, std::uint8_t* out) {
    std::uint8_t pal[256][3];
    engine_palette_8bit(palette, pal);
    bool candidate[256], reserved[256];
    engine_candidates(options, 256, candidate);
    engine_reserved(options, reserved);
    if (options.rules == TableRules::freedoom)
        build_freedoom(pal, candidate, reserved, out);
    else
        build_id(pal, candidate, reserved, out);
}

bool doom_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column,
                       double rgb[3]) {
    std::uint8_t v[3];
    for (int k = 0; k < 3; ++k) v[k] = palette_channel_8bit(palette, column, k);
    const bool freedoom = options.rules == TableRules::freedoom;
    if (row < light_rows) {
        if (table_entry_reserved(options, column)) return false;
        for (int k = 0; k < 3; ++k) rgb[k] = v[k] * (32 - row) / 32.0;
        return true;
    }
    if (row == invulnerability_row) {
        const double grey = freedoom ? 255 - freedoom_luminance(v) : id_inverse_grey(v);
        rgb[0] = rgb[1] = rgb[2] = grey;
        return true;
    }
    /* id's black row is a constant, Freedoom's a search for black. */
    rgb[0] = rgb[1] = rgb[2] = 0;
    return freedoom;
}
