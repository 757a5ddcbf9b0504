/* engine_rules_fog.cpp - the demo's FOG.TBL, as harnex writes it for a
   PCX with the same palette.

   Harnex's loader puts entries 0..254 into the toolkit's palette as DAC
   values and leaves entry 255 as the program started it, black; the table
   is then make_shade_table's.  Its progress marks go to display memory,
   which exists whether or not a mode was ever set, so a run with no
   display is fine.  The toolkit's palette is put back afterwards.

   Reserves need a search the toolkit's table does not have: the same
   arithmetic as nearest_colour's plain scan (single-precision differences,
   squares summed in double, the root rounded to single, strict less-than),
   over the unreserved entries only, with reserved colours' rows kept as
   themselves. */
#include <cmath>
#include <cstring>
#include <vector>

#include "generator/engine_rules.h"
#include "toolkit/toolkit.h"

namespace {

constexpr int half_levels = 128;
constexpr float white = 63.0f;

/* The palette the demo's table is made from: DAC values, 255 black. */
void demo_palette(const EnginePalette& palette, Palette out) {
    std::uint8_t dac[256][3];
    engine_palette_6bit(palette, dac);
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) out[i][k] = i < 255 ? dac[i][k] : 0;
}

/* The blend step and the end colour level `level` of the table takes. */
void level_step(int level, int* step, float* toward) {
    if (level < half_levels) {
        *step = 254 - 2 * level;
        *toward = 0.0f;
    } else {
        *step = 2 * (level - half_levels);
        *toward = white;
    }
}

std::uint8_t nearest_unreserved(const float colour[3], const Palette pal, const bool candidate[256]) {
    float best_distance = 256000.0f;
    std::uint8_t best = 0;
    bool found = false;
    for (int k = 0; k < 256; ++k) {
        if (!candidate[k]) continue;
        const float dr = static_cast<float>(pal[k][0]) - colour[0];
        const float dg = static_cast<float>(pal[k][1]) - colour[1];
        const float db = static_cast<float>(pal[k][2]) - colour[2];
        const double sum = static_cast<double>(dr) * dr + static_cast<double>(dg) * dg + static_cast<double>(db) * db;
        const float distance = static_cast<float>(std::sqrt(sum));
        if (distance < best_distance || !found) {
            best_distance = distance;
            best = static_cast<std::uint8_t>(k);
            found = true;
        }
    }
    return best;
}

void build_with_reserve(const Palette pal, const TableOptions& options, std::uint8_t* out) {
    bool candidate[256], reserved[256];
    engine_candidates(options, 256, candidate);
    engine_reserved(options, reserved);
    for (int i = 0; i < 256; ++i)
        for (int level = 0; level < 256; ++level) {
            const int offset = i * 256 + level;
            if (offset >= static_cast<int>(shade_file_size)) return;
            if (reserved[i]) {
                out[offset] = static_cast<std::uint8_t>(i);
                continue;
            }
            int step;
            float toward;
            level_step(level, &step, &toward);
            float colour[3];
            for (int k = 0; k < 3; ++k) {
                const float start = pal[i][k];
                colour[k] = static_cast<float>(start + (static_cast<double>(toward) - start) * step * 0.00390625);
            }
            out[offset] = nearest_unreserved(colour, pal, candidate);
        }
}

}  // namespace

void build_fog_rules(const EnginePalette& palette, const TableOptions& options, std::uint8_t* out) {
    Palette pal;
    demo_palette(palette, pal);
    if (options.reserve_given) {
        build_with_reserve(pal, options, out);
        return;
    }
    Palette saved;
    std::memcpy(saved, toolkit_state.palette, sizeof saved);
    std::memcpy(toolkit_state.palette, pal, sizeof pal);
    std::vector<std::uint8_t> white_table(table_buffer_size), black_table(table_buffer_size), shade(table_buffer_size);
    make_shade_table(white_table.data(), black_table.data(), shade.data());
    std::memcpy(out, shade.data(), shade_file_size);
    std::memcpy(toolkit_state.palette, saved, sizeof saved);
}

bool fog_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column, double rgb[3]) {
    if (options.reserve_given && options.reserved[row]) return false;
    int step;
    float toward;
    level_step(column, &step, &toward);
    const double end = toward == 0.0f ? 0.0 : 255.0;
    for (int k = 0; k < 3; ++k) {
        const double start = row < 255 && row < palette.count ? palette_channel_8bit(palette, row, k) : 0.0;
        rgb[k] = start + (end - start) * step / 256.0;
    }
    return true;
}
