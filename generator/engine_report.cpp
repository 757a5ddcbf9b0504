/* engine_report.cpp - how two tables differ, and how near a table's
   entries come to the colours its rule aims for. */
#include <algorithm>

#include "generator/engine_rules.h"
#include "toolkit/colour_difference.h"

namespace {

// Turns a file offset into a light-table row and column. With rows_offset 770, offset 1031 is 261
// bytes in: row 1, column 5. Bytes before or after the light rows, such as Build's palette and
// translucency table, get -1 for both.
void locate(const TableLayout& layout, std::size_t offset, TableDifference* d) {
    const std::size_t rows_end = layout.rows_offset + 256 * static_cast<std::size_t>(layout.rows);
    if (offset >= layout.rows_offset && offset < rows_end) {
        d->row = static_cast<int>((offset - layout.rows_offset) / 256);
        d->column = static_cast<int>((offset - layout.rows_offset) % 256);
    } else {
        d->row = d->column = -1;
    }
}

/* The rows that shade one into the next: Doom's 32 light rows, not its
   invulnerability and black rows; every row of the others. */
int shading_rows(const TableOptions& options, const TableLayout& layout) {
    return options.format == TableFormat::doom_colormap ? 32 : layout.rows;
}

}  // namespace

TableComparison compare_tables(const std::vector<std::uint8_t>& expected, const std::uint8_t* found,
                               std::size_t found_size, const TableOptions& options, std::size_t keep) {
    const TableLayout layout = table_layout(options);
    TableComparison result;
    const std::size_t longer = std::max(expected.size(), found_size);
    for (std::size_t i = 0; i < longer; ++i) {
        // A byte past the end of one table reads as -1, which no real byte equals, so each missing
        // or surplus byte counts as a difference.
        const int e = i < expected.size() ? expected[i] : -1;
        const int f = i < found_size ? found[i] : -1;
        if (e == f) continue;
        ++result.differing;
        // keep limits only the list, which holds the lowest offsets; differing goes on counting to
        // the end.
        if (result.first.size() < keep) {
            TableDifference d{i, -1, -1, e, f};
            locate(layout, i, &d);
            result.first.push_back(d);
        }
    }
    return result;
}

bool report_table(const EnginePalette& palette, const TableOptions& options, const std::uint8_t* table,
                  std::size_t table_size, std::vector<TableRowReport>* rows, std::string* error) {
    // engine_entry_target does not check the palette or options itself, so they are checked once
    // here. The exact size test that follows keeps the reads of table inside it.
    const std::string problem = table_problem(palette, options);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    const TableLayout layout = table_layout(options);
    if (table_size != layout.file_size) {
        *error = "the table has " + std::to_string(table_size) + " bytes; " + table_format_name(options.format) +
                 " with these settings has " + std::to_string(layout.file_size);
        return false;
    }
    std::uint8_t rgb[256][3];
    engine_palette_8bit(palette, rgb);
    Lab shown[256];
    // Converted once for all 256 entries, as the loops below look a colour up for every table
    // byte.
    for (int i = 0; i < 256; ++i) shown[i] = srgb_to_lab(rgb[i][0], rgb[i][1], rgb[i][2]);
    const std::uint8_t* light = table + layout.rows_offset;
    const bool along_columns = options.format == TableFormat::fog;
    const int shading = shading_rows(options, layout);
    // Replaces whatever the caller's vector held.
    rows->assign(layout.rows, TableRowReport{});
    for (int r = 0; r < layout.rows; ++r) {
        TableRowReport& report = (*rows)[r];
        report.row = r;
        int searched = 0;
        double sum = 0;
        for (int c = 0; c < 256; ++c) {
            double target[3];
            // Entries with no target, such as reserved columns in Doom's light rows or its black
            // row under id's rule, count in neither the mean nor the flat runs.
            if (!engine_entry_target(palette, options, r, c, target)) continue;
            const double d = ciede2000(srgb_to_lab(target[0], target[1], target[2]), shown[light[r * 256 + c]]);
            sum += d;
            report.worst_difference = std::max(report.worst_difference, d);
            ++searched;
            /* The next entry in the direction the table shades: the next
               row, or in the demo's table the next level of the same row. */
            const int next_r = along_columns ? r : r + 1, next_c = along_columns ? c + 1 : c;
            double next[3];
            // Counts a step where the aimed-for colour changes but the table keeps the same entry.
            // A Doom grey of 100 aims for 100 and then 96.875, so one entry for both is a flat
            // step; black aims for 0 twice and is not. The bounds come first to keep the reads
            // inside the table, and the call must precede std::equal because it fills next.
            if (next_r < shading && next_c < 256 && engine_entry_target(palette, options, next_r, next_c, next) &&
                light[r * 256 + c] == light[next_r * 256 + next_c] &&
                !std::equal(target, target + 3, next))
                ++report.flat_runs;
        }
        // A row with no searched entries keeps its initial mean instead of dividing by zero.
        if (searched > 0) report.mean_difference = sum / searched;
    }
    return true;
}
