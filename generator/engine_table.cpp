/* engine_table.cpp - the formats' names, layouts and checks, and the
   dispatch to each format's rules. */
#include "generator/engine_table.h"

#include <algorithm>
#include <cstring>

#include "generator/engine_rules.h"

namespace {

// Checks a palette and its options, sizes the output and hands both to the chosen format's
// builder. build_engine_table runs table_problem first, then allocates what table_layout says,
// then dispatches; the builders get a bare pointer and depend on both earlier steps.
// engine_entry_target dispatches the same way for the colour a single entry aims for. What is
// reserved is decided in table_entry_reserved alone, and the checks and the rule files reach it
// directly or through engine_reserved and engine_candidates.
constexpr std::size_t build_palette_bytes = 768;
constexpr std::size_t build_count_bytes = 2;
constexpr std::size_t translucency_bytes = 65536;
constexpr int overbright_rows = 64;
constexpr int doom_rows = 34;
constexpr int fog_whole_rows = 255;   /* the file is one byte short of 256 rows */

const char* const channel_names[3] = {"red", "green", "blue"};

bool in_range(int value, int low, int high) { return value >= low && value <= high; }

/* Whether the format searches at all under these options: a table of
   identity columns only needs no candidate. */
bool format_searches(const TableOptions& options) {
    bool reserved[256];
    engine_reserved(options, reserved);
    switch (options.format) {
    case TableFormat::fog:
        // A reserved colour's whole row is itself, so one unreserved colour is enough to need a
        // search.
        return std::find(reserved, reserved + 256, false) != reserved + 256;
    case TableFormat::quake_colormap: {
        // Only columns outside the kept block can need a search. With 256 fullbrights the range is
        // empty, find returns its end, and the answer is false: an all-identity table is valid
        // though it has no candidate.
        const int columns = options.rules == TableRules::overbright ? 224 : 256 - options.fullbrights;
        return std::find(reserved, reserved + std::max(columns, 0), false) != reserved + std::max(columns, 0);
    }
    case TableFormat::doom_colormap:
    case TableFormat::build_palette:
        return true;
    }
    return true;
}

/* The highest entry a format's searches may choose, plus one. */
int search_entries(const TableOptions& options) {
    // This must equal the count build_qlumpy passes to engine_candidates, or the check below would
    // judge a different candidate set from the one searched.
    if (options.format == TableFormat::quake_colormap && options.rules == TableRules::standard) return 255;
    return 256;
}

std::string palette_problem(const EnginePalette& palette) {
    if (palette.bits != 6 && palette.bits != 8)
        return "the palette's channels have " + std::to_string(palette.bits) + " bits; only 6 or 8 are read";
    // The count is settled before the loop below uses it as a bound on rgb's 256 entries.
    if (!in_range(palette.count, 1, 256))
        return "the palette has " + std::to_string(palette.count) + " colours; a palette holds 1..256";
    if (palette.bits == 6)
        for (int i = 0; i < palette.count; ++i)
            for (int c = 0; c < 3; ++c)
                if (palette.rgb[i][c] > 63)
                    return "colour " + std::to_string(i) + "'s " + channel_names[c] + " is " +
                           std::to_string(palette.rgb[i][c]) + ", past the 63 a 6-bit palette holds";
    return "";
}

// Returns an empty string when the value fits, which lets the callers assign and test in one
// condition and stop at the first problem.
std::string range_problem(const char* setting, int value, int low, int high, const char* what) {
    if (in_range(value, low, high)) return "";
    return std::string(setting) + " " + std::to_string(value) + " is out of range: " + what + " " +
           std::to_string(low) + ".." + std::to_string(high);
}

// Both the name parser and the options check ask here, so they cannot disagree about which pairs
// are allowed.
bool rules_belong(TableFormat f, TableRules r) {
    return r == TableRules::standard || (r == TableRules::freedoom && f == TableFormat::doom_colormap) ||
           (r == TableRules::overbright && f == TableFormat::quake_colormap);
}

std::string options_problem(const TableOptions& options) {
    const TableFormat f = options.format;
    // The rule comes first because it decides which settings matter. Settings the chosen format
    // and rule do not use are not checked: an odd --levels passes under overbright.
    if (!rules_belong(f, options.rules))
        return std::string("rules ") + table_rules_name(f, options.rules) + " are not " + table_format_name(f) +
               "'s (it takes " + table_rules_name(f, TableRules::standard) +
               (f == TableFormat::doom_colormap    ? " or freedoom"
                : f == TableFormat::quake_colormap ? " or overbright"
                                                   : "") +
               ")";
    std::string p;
    if (f == TableFormat::quake_colormap && options.rules == TableRules::standard) {
        if (!(p = range_problem("--levels", options.levels, 2, 256, "quake-colormap takes")).empty()) return p;
        if (!(p = range_problem("--fullbrights", options.fullbrights, 0, 256, "quake-colormap takes")).empty())
            return p;
    }
    if (f == TableFormat::build_palette) {
        if (!(p = range_problem("--shades", options.shades, 1, 256, "build-palette takes")).empty()) return p;
        if (!(p = range_problem("--translucency", options.translucency, 0, 256, "build-palette takes")).empty())
            return p;
        for (int c = 0; c < 3; ++c)
            if (!in_range(options.weights[c], 0, 1024))
                return std::string("--weights: the ") + channel_names[c] + " weight " +
                       std::to_string(options.weights[c]) + " is out of range: each weight is 0..1024";
        // Each weight is already known to be 0..1024, so the sum is zero only when all three are,
        // and it cannot overflow.
        if (options.weights[0] + options.weights[1] + options.weights[2] == 0)
            return "--weights 0,0,0 make every colour equally near: give at least one weight above 0";
    }
    bool candidate[256];
    // This check comes last because the default reserve is worked out from fullbrights, whose
    // range is proven above. Example: qlumpy with 0 fullbrights and --reserve 0-254 still has
    // column 255 to search, but 255 may not be chosen, so no candidate is left and the options are
    // refused.
    engine_candidates(options, search_entries(options), candidate);
    if (format_searches(options) && std::find(candidate, candidate + 256, true) == candidate + 256)
        return "--reserve leaves no entry the table may choose: keep at least one colour unreserved";
    return "";
}

}  // namespace

std::uint8_t palette_channel_8bit(const EnginePalette& palette, int index, int channel) {
    const std::uint8_t v = palette.rgb[index][channel];
    // Repeating the top two bits at the bottom makes the ends meet: 63 gives 252 | 3 = 255, and 32
    // gives 128 | 2 = 130. The index is not checked, so callers must keep it within 0..255.
    if (palette.bits == 6) return static_cast<std::uint8_t>((v << 2) | (v >> 4));
    return v;
}

std::uint8_t palette_channel_6bit(const EnginePalette& palette, int index, int channel) {
    const std::uint8_t v = palette.rgb[index][channel];
    // Dropping the low two bits exactly undoes the widening above: 130 >> 2 is 32 again.
    return palette.bits == 6 ? v : static_cast<std::uint8_t>(v >> 2);
}

void engine_palette_8bit(const EnginePalette& palette, std::uint8_t out[256][3]) {
    // Entries past the count are forced to black whatever the array holds there.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) out[i][c] = i < palette.count ? palette_channel_8bit(palette, i, c) : 0;
}

void engine_palette_6bit(const EnginePalette& palette, std::uint8_t out[256][3]) {
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) out[i][c] = i < palette.count ? palette_channel_6bit(palette, i, c) : 0;
}

void engine_reserved(const TableOptions& options, bool reserved[256]) {
    for (int i = 0; i < 256; ++i) reserved[i] = table_entry_reserved(options, i);
}

void engine_candidates(const TableOptions& options, int entries, bool candidate[256]) {
    // Being a candidate is about being chosen as a result, not about a column being searched: an
    // entry at or past `entries` is no candidate even when it is unreserved.
    for (int i = 0; i < 256; ++i) candidate[i] = i < entries && !table_entry_reserved(options, i);
}

bool parse_table_format(const std::string& name, TableFormat* out) {
    // Names are compared with what table_format_name returns, so the spelling lives in one place;
    // a new format must also join this list to be parsed.
    for (TableFormat f : {TableFormat::fog, TableFormat::doom_colormap, TableFormat::quake_colormap,
                          TableFormat::build_palette})
        if (name == table_format_name(f)) {
            *out = f;
            return true;
        }
    return false;
}

bool parse_table_rules(const std::string& name, TableFormat format, TableRules* out) {
    for (TableRules r : {TableRules::standard, TableRules::freedoom, TableRules::overbright}) {
        // The standard rule's name depends on the format, so "id" matches for doom-colormap and
        // fails for fog.
        if (rules_belong(format, r) && name == table_rules_name(format, r)) {
            *out = r;
            return true;
        }
    }
    return false;
}

const char* table_format_name(TableFormat format) {
    switch (format) {
    case TableFormat::fog: return "fog";
    case TableFormat::doom_colormap: return "doom-colormap";
    case TableFormat::quake_colormap: return "quake-colormap";
    case TableFormat::build_palette: return "build-palette";
    }
    return "fog";
}

const char* table_rules_name(TableFormat format, TableRules rules) {
    switch (rules) {
    case TableRules::freedoom: return "freedoom";
    case TableRules::overbright: return "overbright";
    // The standard rule has no name of its own; the second switch picks it by format.
    case TableRules::standard: break;
    }
    switch (format) {
    case TableFormat::fog: return "demo";
    case TableFormat::doom_colormap: return "id";
    case TableFormat::quake_colormap: return "qlumpy";
    case TableFormat::build_palette: return "build";
    }
    return "demo";
}

const char* table_default_output(TableFormat format) {
    switch (format) {
    case TableFormat::fog: return "FOG.TBL";
    case TableFormat::doom_colormap: return "COLORMAP.lmp";
    case TableFormat::quake_colormap: return "colormap.lmp";
    case TableFormat::build_palette: return "PALETTE.DAT";
    }
    return "FOG.TBL";
}

bool parse_reserve_list(const std::string& text, TableOptions* options, std::string* error) {
    // All work is done on this copy, so a bad piece late in the list leaves the options as they
    // were.
    bool reserved[256];
    std::copy(options->reserved, options->reserved + 256, reserved);
    // The first list starts from nothing; later ones add to what is already there.
    if (!options->reserve_given) std::fill(reserved, reserved + 256, false);
    if (text.empty()) {
        *error = "--reserve needs a list of entries such as 224-255 or 0,240-247";
        return false;
    }
    std::size_t start = 0;
    // The test is <= so that a trailing comma is caught: "5," leaves start at 2, equal to the
    // size, and the empty piece then fails the digit test. Without a trailing comma, start ends
    // one past the size and the loop stops.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string piece = text.substr(start, comma - start);
        const std::size_t dash = piece.find('-');
        // A single index fills both parts and becomes a range of one. In "3-5-7" the second part
        // is "5-7", which is refused for its dash.
        const std::string parts[2] = {piece.substr(0, dash), dash == std::string::npos ? piece : piece.substr(dash + 1)};
        int bounds[2];
        for (int k = 0; k < 2; ++k) {
            const std::string& part = parts[k];
            // std::stoi alone would accept leading spaces and signs, and throws on text with no
            // number or one too large. At most three digits keeps it in range; 256..999 is then
            // refused by the bounds test.
            const bool digits = !part.empty() && part.size() <= 3 &&
                                std::all_of(part.begin(), part.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
            bounds[k] = digits ? std::stoi(part) : -1;
            if (bounds[k] < 0 || bounds[k] > 255) {
                *error = "--reserve: \"" + piece + "\" is not an entry or a range A-B of entries 0..255";
                return false;
            }
        }
        if (bounds[0] > bounds[1]) {
            *error = "--reserve: \"" + piece + "\" runs backwards; write " + parts[1] + "-" + parts[0];
            return false;
        }
        for (int i = bounds[0]; i <= bounds[1]; ++i) reserved[i] = true;
        start = comma + 1;
    }
    // Every piece has passed by now, so the list and its flag are stored together.
    std::copy(reserved, reserved + 256, options->reserved);
    options->reserve_given = true;
    return true;
}

bool table_entry_reserved(const TableOptions& options, int index) {
    if (index < 0 || index > 255) return false;
    // A given list replaces the default entirely, so a fullbright entry it leaves out counts as
    // unreserved here.
    if (options.reserve_given) return options.reserved[index];
    if (options.format == TableFormat::quake_colormap && options.rules == TableRules::standard)
        return index >= 256 - options.fullbrights;
    return false;
}

TableLayout table_layout(const TableOptions& options) {
    TableLayout layout;
    switch (options.format) {
    case TableFormat::fog:
        // 255 full rows make 65280 bytes, and colour 255's row adds 255 more.
        layout.file_size = 65535;
        layout.rows = fog_whole_rows;
        break;
    case TableFormat::doom_colormap:
        layout.rows = doom_rows;
        layout.file_size = 256 * doom_rows;
        break;
    case TableFormat::quake_colormap:
        if (options.rules == TableRules::overbright) {
            layout.rows = overbright_rows;
            layout.file_size = 256 * overbright_rows;
        } else {
            // Clamping keeps the size bounded for unchecked options: 300 levels are laid out as
            // 256. The extra byte below is the trailing fullbright count.
            layout.rows = std::clamp(options.levels, 2, 256);
            layout.file_size = 256 * static_cast<std::size_t>(layout.rows) + 1;
        }
        break;
    case TableFormat::build_palette:
        layout.rows = std::clamp(options.shades, 1, 256);
        layout.rows_offset = build_palette_bytes + build_count_bytes;
        // With 32 shades this is 770 + 8192 + 65536 = 74498 bytes, the translucency table starting
        // right after the last shade row.
        layout.file_size = layout.rows_offset + 256 * static_cast<std::size_t>(layout.rows) + translucency_bytes;
        break;
    }
    return layout;
}

std::string table_problem(const EnginePalette& palette, const TableOptions& options) {
    std::string p = palette_problem(palette);
    if (!p.empty()) return p;
    // Fog is exempt because its missing colours are filled with black.
    if (options.format != TableFormat::fog && palette.count < 256)
        return "the palette has " + std::to_string(palette.count) + " colours; " + table_format_name(options.format) +
               " needs 256";
    return options_problem(options);
}

bool build_engine_table(const EnginePalette& palette, const TableOptions& options, std::vector<std::uint8_t>* file,
                        std::string* error) {
    const std::string problem = table_problem(palette, options);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    // The builders are not told the size, so the layout must cover every byte they write. On a
    // refusal above, *file is left untouched.
    file->assign(table_layout(options).file_size, 0);
    switch (options.format) {
    case TableFormat::fog: build_fog_rules(palette, options, file->data()); break;
    case TableFormat::doom_colormap: build_doom_rules(palette, options, file->data()); break;
    case TableFormat::quake_colormap: build_quake_rules(palette, options, file->data()); break;
    case TableFormat::build_palette: build_build_rules(palette, options, file->data()); break;
    }
    return true;
}

bool table_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column,
                        double target_rgb[3]) {
    // The full check runs on every call; a loop over many entries can check once and then call
    // engine_entry_target.
    if (!table_problem(palette, options).empty()) return false;
    return engine_entry_target(palette, options, row, column, target_rgb);
}

bool engine_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column,
                         double target_rgb[3]) {
    // The options must already have passed table_problem, since the layout only clamps: 1 level
    // would be laid out as 2 rows, and row 1 would then divide by zero in qlumpy_fraction. For
    // fog, row 255 is refused here because the layout counts 255 rows.
    if (row < 0 || row >= table_layout(options).rows || column < 0 || column > 255) return false;
    switch (options.format) {
    case TableFormat::fog: return fog_entry_target(palette, options, row, column, target_rgb);
    case TableFormat::doom_colormap: return doom_entry_target(palette, options, row, column, target_rgb);
    case TableFormat::quake_colormap: return quake_entry_target(palette, options, row, column, target_rgb);
    case TableFormat::build_palette: return build_entry_target(palette, options, row, column, target_rgb);
    }
    return false;
}
