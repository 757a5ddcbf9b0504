/* engine_table.h - shade tables for 256-colour game engines, from any
   palette.

   Beside the demo's own FOG.TBL, harnex builds the light tables of three
   engine families, each by the rule its own tools use, and checks a
   shipped table against that rule:

     doom-colormap   Doom's COLORMAP lump: 34 rows of 256 (32 light rows,
                     the invulnerability row, a black row); rules id
                     (Doom's own tool) or freedoom.
     quake-colormap  Quake's colormap.lmp: rules qlumpy (id's tool: rows
                     toward black, fullbright columns kept, one trailing
                     count byte) or overbright (64 rows up to twice the
                     light).
     build-palette   Build's PALETTE.DAT: the 6-bit palette, the shade
                     count, the shade tables and the translucency table.

   Every search is exact (the nearest entry by the rule's own distance,
   lowest index on a tie unless the rule says otherwise), never an
   approximation.  Reserved entries are kept as themselves in every light
   row and never chosen as a target:
     fog             a reserved colour's row (its 256 levels) is itself; the
                     others are searched by the demo's own distance over
                     the unreserved entries.
     doom-colormap   reserved columns are themselves in rows 0..31; rows 32
                     and 33 search every column but never choose a reserved
                     entry, except that id's row 33 stays the constant 0
                     its tool writes.  id's starting best is the lowest
                     unreserved entry (0 when 0 is not reserved).
     quake-colormap  the same in every row; qlumpy's starting best likewise.
     build-palette   reserved columns are themselves in every shade table;
                     the translucency of a reserved colour with any other
                     is still searched, and never gives a reserved entry.
   Nothing here reads or writes a file; only fog touches the display, with
   the progress marks make_shade_table plots into display memory (harmless
   without a display or a mode set). */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/* A palette as a file gives it: `count` colours (1..256) in file order,
   each channel at the file's depth.  Entries past `count` are zero. */
struct EnginePalette {
    int count = 0;
    int bits = 8; /* 8: channels 0..255; 6: 0..63, the VGA DAC's */
    std::uint8_t rgb[256][3] = {};
};

/* Entry `index`'s channel (0 red, 1 green, 2 blue) at 8 bits: the value
   itself, or (v << 2) | (v >> 4) from 6 bits, as the DAC shows it. */
std::uint8_t palette_channel_8bit(const EnginePalette& palette, int index, int channel);

/* At 6 bits: the value itself, or v >> 2 from 8 bits. */
std::uint8_t palette_channel_6bit(const EnginePalette& palette, int index, int channel);

enum class TableFormat { fog, doom_colormap, quake_colormap, build_palette };

/* `standard` is the format's own default rule: the demo's for fog, id
   for doom-colormap, qlumpy for quake-colormap, Build's for build-palette.
   The rules, each as its tool computes it (v, r, g, b 8-bit channels,
   Build's 6-bit; ties to the lowest index unless said):
     fog        make_shade_table over the palette put into toolkit_state
                exactly as load_pcx puts a PCX's (DAC values of entries
                0..254, entry 255 black), the toolkit's palette put back.
     id         light row l: ⌊(v·(32−l)+16)/32⌋ per channel, the nearest by
                squared RGB distance from a starting best of entry 0 at
                2·(r²+g²+b²), strict less-than; row 32: grey = 1 −
                (r·0.299 + g·0.587 + b·0.144) of v/256.0, target grey·255
                truncated in all three channels, the same search; row 33
                zero.
     freedoom   light row i: the target v·(32−i)/32 unrounded, compared in
                integers as Σ((32−i)·v − 32·P)²; row 32: 255 − the
                round-half-even of 0.2126·r + 0.7152·g + 0.0722·b; row 33
                the entry nearest black.
     qlumpy     row 0 the identity; row l: frac = 1 − l/(levels−1) in single
                precision, target (int)(v·frac + 0.5), searched over
                0..254 (255 is transparent) with id's starting best; the
                last `fullbrights` columns the identity; one trailing byte
                holding the fullbright count's low 8 bits.
     overbright 64 rows: min(255, (v·(63−y)+16) >> 5) for columns below 224
                (224..255 the identity), the plain nearest over all 256.
     build      shade s of n: t = ⌊(n−s)·65536/n⌋, each channel
                (v·t + 32768) >> 16; translucency entry (i, j), byte
                i·256 + j: P_i + (((P_j − P_i)·ratio + 128) >> 8), the shift
                rounding toward minus infinity; nearest by
                w_r·Δr² + w_g·Δg² + w_b·Δb². */
enum class TableRules { standard, freedoom, overbright };

struct TableOptions {
    TableFormat format = TableFormat::fog;
    TableRules rules = TableRules::standard;
    int levels = 64;                 /* quake-colormap qlumpy: rows, 2..256 */
    int fullbrights = 32;            /* quake-colormap qlumpy: last columns kept, 0..256 */
    int shades = 32;                 /* build-palette: shade tables, 1..256 */
    int translucency = 170;          /* build-palette: ratio /256, 0..256 */
    int weights[3] = {30, 59, 11};   /* build-palette: distance weights */
    bool reserve_given = false;      /* --reserve replaces the format's default reserve */
    bool reserved[256] = {};         /* when reserve_given */
};

/* The names on the command line ("fog", "doom-colormap", "quake-colormap",
   "build-palette"; "demo", "id", "freedoom", "qlumpy", "overbright",
   "build"): true with *out set when `name` is one, else false, *out
   untouched.  Exact, case-sensitive names.  A rule name is accepted only
   for the format it belongs to.  The name functions return the same
   names; table_rules_name gives "freedoom" or "overbright" for those rules
   whatever the format (table_problem refuses a mismatch). */
bool parse_table_format(const std::string& name, TableFormat* out);
bool parse_table_rules(const std::string& name, TableFormat format, TableRules* out);
const char* table_format_name(TableFormat format);
const char* table_rules_name(TableFormat format, TableRules rules);

/* The output name a format writes when none is given ("FOG.TBL",
   "COLORMAP.lmp", "colormap.lmp", "PALETTE.DAT"). */
const char* table_default_output(TableFormat format);

/* Parses "A-B[,C-D...]" (single indexes allowed, 0..255 in at most three
   digits, A <= B, no spaces) into options->reserved and sets
   reserve_given; a list given before (reserve_given already set) is added
   to, so --reserve may be repeated.  False with the reason in *error
   (naming the bad piece) otherwise, options unchanged. */
bool parse_reserve_list(const std::string& text, TableOptions* options, std::string* error);

/* Whether entry `index` is reserved under `options` (the given list, or
   the format's default: the Quake fullbrights for qlumpy).  A given list
   replaces the default; qlumpy's fullbright columns stay the identity
   either way (its rule), and are candidates only when not reserved.
   False for an index outside 0..255. */
bool table_entry_reserved(const TableOptions& options, int index);

/* Where a table's light rows lie in its file, for previews, checks and
   reports: `rows` rows of 256 entries starting at byte `rows_offset`, the
   whole file `file_size` bytes.  fog: 255 rows, one per colour, across
   its 256 levels (darkest first); colour 255's row is one byte short in
   the file and lies outside them.  doom-colormap: all 34 rows.
   build-palette: the shade tables, after the palette and count.  Options
   out of range are clamped here; table_problem says they are wrong. */
struct TableLayout {
    std::size_t file_size = 0;
    std::size_t rows_offset = 0;
    int rows = 0;
};
TableLayout table_layout(const TableOptions& options);

/* Empty when `palette` and `options` can make a table, else why not in
   words naming the setting or the colour count (a format that needs 256
   colours refuses fewer: "the palette has 16 colours; doom-colormap needs
   256").  The engines' formats need 256; fog takes 1..256, the entries
   past the count black.  Also refused: a depth other than 6 or 8, a 6-bit
   channel past 63, a rule of another format, a setting of the format out
   of range (--levels 2..256, --fullbrights 0..256, --shades 1..256,
   --translucency 0..256, --weights 0..1024 each, not all 0), and a
   reserve that leaves a search nothing to choose. */
std::string table_problem(const EnginePalette& palette, const TableOptions& options);

/* The whole file for `options` from `palette` into *file (resized to
   table_layout(options).file_size).  False with the reason in *error when
   table_problem() is not empty.  Deterministic: the same bytes on every
   machine, SIMD path and thread count. */
bool build_engine_table(const EnginePalette& palette, const TableOptions& options, std::vector<std::uint8_t>* file,
                        std::string* error);

/* The colour (8-bit RGB, unrounded) the rule aims for at light row `row`,
   column `column`, and whether the entry is a search at all (false for
   identity and constant entries, which a report skips, for rows and
   columns outside the layout, and when table_problem() is not empty).
   The target is the entry's 8-bit colour (palette_channel_8bit) scaled by
   the row's light: (32−l)/32 (Doom), frac (qlumpy), (63−y)/32 capped at
   255 (overbright), (n−s)/n (Build), or moved toward black or white as
   the demo's level steps; Doom's row 32 is its rule's grey unrounded, and
   Freedoom's row 33 black. */
bool table_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column,
                        double target_rgb[3]);

/* One entry where two tables disagree. */
struct TableDifference {
    std::size_t offset;   /* byte in the file */
    int row, column;      /* -1 outside the light rows (header, trailing byte) */
    int expected, found;  /* -1 past the end of a short file (either one) */
};

/* How `found` (`found_size` bytes) differs from `expected`: the number of
   differing bytes (a size difference counts each missing or extra byte)
   and the first `keep` of them in file order. */
struct TableComparison {
    std::size_t differing = 0;
    std::vector<TableDifference> first;
};
TableComparison compare_tables(const std::vector<std::uint8_t>& expected, const std::uint8_t* found,
                               std::size_t found_size, const TableOptions& options, std::size_t keep);

/* Per light row of `table` (a file of `options`' layout): the mean and the
   worst CIEDE2000 difference between each searched entry's target colour
   and the palette colour the table holds there (sRGB from
   palette_channel_8bit; 0 for a row with no searched entry), and the flat
   runs.  Row r's flat runs count the columns c where entry (r, c) and the
   next entry in the direction the table shades, (r+1, c), are both
   searched (table_entry_target true), hold the same palette entry and aim
   for different colours.  Doom's pairs stop at rows 30/31 (rows 32 and 33
   shade from nothing); in fog, whose rows are colours, the next entry is
   the next level (r, c+1).  False with the reason when table_problem() is
   not empty or the file's size is not the layout's. */
struct TableRowReport {
    int row = 0;
    double mean_difference = 0;
    double worst_difference = 0;
    int flat_runs = 0;
};
bool report_table(const EnginePalette& palette, const TableOptions& options, const std::uint8_t* table,
                  std::size_t table_size, std::vector<TableRowReport>* rows, std::string* error);
