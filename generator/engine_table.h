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
   row and never chosen as a target.  Nothing here reads or writes a file
   or touches the display. */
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
   for doom-colormap, qlumpy for quake-colormap, Build's for build-palette. */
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
   "build-palette"; "id", "freedoom", "qlumpy", "overbright", "build"):
   true with *out set when `name` is one, else false.  A rule name is
   accepted only for the format it belongs to. */
bool parse_table_format(const std::string& name, TableFormat* out);
bool parse_table_rules(const std::string& name, TableFormat format, TableRules* out);
const char* table_format_name(TableFormat format);
const char* table_rules_name(TableFormat format, TableRules rules);

/* The output name a format writes when none is given ("FOG.TBL",
   "COLORMAP.lmp", "colormap.lmp", "PALETTE.DAT"). */
const char* table_default_output(TableFormat format);

/* Parses "A-B[,C-D...]" (single indexes allowed, 0..255, A <= B) into
   options->reserved and sets reserve_given.  False with the reason in
   *error (naming the bad piece) otherwise, options unchanged. */
bool parse_reserve_list(const std::string& text, TableOptions* options, std::string* error);

/* Whether entry `index` is reserved under `options` (the given list, or
   the format's default: the Quake fullbrights for qlumpy). */
bool table_entry_reserved(const TableOptions& options, int index);

/* Where a table's light rows lie in its file, for previews, checks and
   reports: `rows` rows of 256 entries starting at byte `rows_offset`, the
   whole file `file_size` bytes. */
struct TableLayout {
    std::size_t file_size = 0;
    std::size_t rows_offset = 0;
    int rows = 0;
};
TableLayout table_layout(const TableOptions& options);

/* Empty when `palette` and `options` can make a table, else why not in
   words naming the setting or the colour count (a format that needs 256
   colours refuses fewer: "the palette has 16 colours; doom-colormap needs
   256"). */
std::string table_problem(const EnginePalette& palette, const TableOptions& options);

/* The whole file for `options` from `palette` into *file (resized to
   table_layout(options).file_size).  False with the reason in *error when
   table_problem() is not empty.  Deterministic: the same bytes on every
   machine, SIMD path and thread count. */
bool build_engine_table(const EnginePalette& palette, const TableOptions& options, std::vector<std::uint8_t>* file,
                        std::string* error);

/* The colour (8-bit RGB, unrounded) the rule aims for at light row `row`,
   column `column`, and whether the entry is a search at all (false for
   identity and constant entries, which a report skips). */
bool table_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column,
                        double target_rgb[3]);

/* One entry where two tables disagree. */
struct TableDifference {
    std::size_t offset;   /* byte in the file */
    int row, column;      /* -1 outside the light rows (header, trailing byte) */
    int expected, found;  /* found is -1 past the end of a short file */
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
   and the palette colour the table holds there, and the flat runs (pairs
   of neighbouring rows, in the direction the rows shade, holding the same
   entry for a column whose targets differ).  False with the reason when
   the file's size is not the layout's. */
struct TableRowReport {
    int row = 0;
    double mean_difference = 0;
    double worst_difference = 0;
    int flat_runs = 0;
};
bool report_table(const EnginePalette& palette, const TableOptions& options, const std::uint8_t* table,
                  std::size_t table_size, std::vector<TableRowReport>* rows, std::string* error);
