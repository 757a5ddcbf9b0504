/* engine_main.cpp - a build, a check or a report of one engine table. */
#include "generator/engine_main.h"

#include <sys/stat.h>
#include <cstdio>
#include <string>
#include <vector>

#include "files/durable_file.h"
#include "generator/engine_options.h"
#include "generator/engine_table.h"
#include "generator/file_bytes.h"
#include "generator/palette_file.h"
#include "generator/table_preview.h"
#include "generator/wad_file.h"
#include "platform/pc.h"
#include "process/quit.h"
#include "toolkit/toolkit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

/* How many differing entries a failed --verify lists. */
constexpr std::size_t differences_listed = 8;

// Prints to stderr and returns 1, the exit status of a failed run, so a caller can end with
// "return fail(...)".
int fail(const std::string& message) {
    std::fprintf(stderr, "harnex: %s\n", message.c_str());
    return 1;
}

// For failures before the first commit in build, while no output has replaced anything. A failed
// commit uses plain fail instead, because an earlier output may already be in place.
int fail_writing(const std::string& message) { return fail(message + "; nothing written"); }

/* "doom-colormap table (rules id)": what a table was built as. */
std::string table_words(const TableOptions& options) {
    return std::string(table_format_name(options.format)) + " table (rules " +
           table_rules_name(options.format, options.rules) + ")";
}

std::string palette_words(const EngineCommand& c, const EnginePalette& palette, PaletteFileFormat found) {
    return c.palette + " (" + palette_file_format_words(found) + ", " + std::to_string(palette.count) + " colours)";
}

/* One file the build writes: opened at the start, filled at the end. */
struct Output {
    // A string literal such as "--wad", so the bare pointer stays valid for the whole run.
    const char* what; /* the option that named it, for messages */
    // The path as the user typed it, "-" included. Messages show this form, while opening and
    // comparing go through file_name.
    std::string path;
    DurableFile file;
    Bytes bytes;
};

/* "-" is standard output, as for most tools. */
std::string file_name(const std::string& path) { return path == "-" ? "/dev/stdout" : path; }

/* Two of the run's files that are one ("-" and /dev/stdout included): the
   second would overwrite the first. */
std::string clashing_names(const EngineCommand& c, const std::vector<Output*>& outputs) {
    // Tests each output against the palette and then against the later outputs, so a pair is
    // compared once: table, wad and preview give three pairs. An empty result means no clash.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (same_file(c.palette, file_name(outputs[i]->path)))
            return outputs[i]->what + std::string(" ") + outputs[i]->path +
                   " is PALETTE itself: writing it would destroy the palette; name another file";
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (same_file(file_name(outputs[i]->path), file_name(outputs[j]->path)))
                return outputs[i]->what + std::string(" and ") + outputs[j]->what + " both name " + outputs[j]->path +
                       "; give each its own file";
    }
    return "";
}

std::string shown_name(const std::string& path) { return path == "-" ? "standard output" : path; }

// The text test catches "-", which is not a path, and same_file catches other names for the same
// stream.
bool to_standard_output(const std::string& path) { return path == "-" || same_file(path, "/dev/stdout"); }

// Takes the whole list whatever state each output is in: after a failed open the later ones were
// never opened, and after a failed commit the earlier ones are already committed.
// durable_file_abandon has to accept all of these.
void abandon(const std::vector<Output*>& outputs) {
    for (Output* o : outputs) durable_file_abandon(&o->file);
}

/* The table on the screen, its rows stretched to fill it, until a key. */
bool show_until_key(const EnginePalette& palette, const TableLayout& layout, const Bytes& table, std::string* why) {
    if (!set_video_mode(0x13)) {
        *why = "no window could open";
        return false;
    }
    // Starts at zero, so palette entries from palette.count upwards show as black.
    Palette dac = {};
    for (int i = 0; i < palette.count; ++i)
        for (int c = 0; c < 3; ++c) dac[i][c] = palette_channel_6bit(palette, i, c);
    upload_palette(dac);
    // Keeps the row arithmetic below valid for a layout that reports no rows: everything then maps
    // to row 0.
    const int rows = layout.rows > 0 ? layout.rows : 1;
    for (int y = 0; y < surface_height; ++y) {
        const int row = y * rows / surface_height;
        for (int x = 0; x < 256; ++x) {
            // Rows start at rows_offset and are 256 bytes each. A position past the table's end is
            // drawn as colour 0 rather than read.
            const std::size_t at = layout.rows_offset + std::size_t(row) * 256 + std::size_t(x);
            screen[y * surface_width + x] = at < table.size() ? table[at] : 0;
        }
    }
    // A quit that is already pending skips the wait, and a negative result from the key read
    // counts as no key.
    const bool keyed = !quit_requested() && pc_dos_read_key_echo() >= 0;
    // Text mode comes back before the result is looked at, so both outcomes leave the graphics
    // screen.
    set_video_mode(0x03);
    if (!keyed) *why = quit_reason_text(quit_reason());
    return keyed;
}

// Runs in a fixed order: check names, open every output, build the bytes in memory, show them if
// asked, write all files, then commit them. Each failure before the commits abandons all outputs,
// so existing files keep their contents.
int build(const EngineCommand& c, const EnginePalette& palette, PaletteFileFormat found) {
    Output table{"-o", c.output, {}, {}}, wad{"--wad", c.wad, {}, {}}, preview{"--preview", c.preview, {}, {}};
    // Holds pointers to the locals above, with the table first. This order is also the order of
    // opening, writing and committing.
    std::vector<Output*> outputs = {&table};
    if (!c.wad.empty()) outputs.push_back(&wad);
    if (!c.preview.empty()) outputs.push_back(&preview);
    const std::string clash = clashing_names(c, outputs);
    if (!clash.empty()) return fail_writing(clash);
    std::string error;
    // Opening comes before the table is built, so a path that can't be opened is reported before
    // the work is done or a window appears.
    for (Output* o : outputs)
        if (!durable_file_open(&o->file, file_name(o->path), &error)) {
            abandon(outputs);
            return fail_writing(error);
        }
    if (!build_engine_table(palette, c.options, &table.bytes, &error)) {
        abandon(outputs);
        return fail_writing(c.palette + ": " + error);
    }
    const TableLayout layout = table_layout(c.options);
    if (!c.wad.empty()) wad.bytes = make_pwad({{"COLORMAP", table.bytes.data(), table.bytes.size()}});
    if (!c.preview.empty()) preview.bytes = table_preview_png(palette, layout, table.bytes.data(), table.bytes.size());
    // The window comes before any output is written, so closing it instead of pressing a key
    // cancels the build.
    if (c.show && !show_until_key(palette, layout, table.bytes, &error)) {
        abandon(outputs);
        return fail_writing(error);
    }
    // The last point where a quit cancels the build; from here on the writes and commits run
    // without asking again.
    if (quit_requested()) {
        abandon(outputs);
        return fail_writing(quit_reason_text(quit_reason()));
    }
    /* Every file on disk before the first replaces anything. */
    for (Output* o : outputs)
        if (!durable_file_start(&o->file, &error) ||
            !durable_file_write(&o->file, o->bytes.data(), o->bytes.size(), &error) ||
            !durable_file_finish(&o->file, &error)) {
            abandon(outputs);
            return fail_writing(o->path + " could not be written: " + error);
        }
    // Commits go one by one, so a failure at the second output leaves the first replaced. That is
    // why the message names only the failed output and doesn't claim that nothing was written.
    for (Output* o : outputs)
        if (!durable_file_commit(&o->file, &error)) {
            abandon(outputs);
            return fail(o->path + " not written: " + error);
        }
    std::string line = "harnex: wrote " + shown_name(table.path) + ", the " + table_words(c.options) + " of " +
                       palette_words(c, palette, found) + ", " + with_commas(table.bytes.size()) + " bytes";
    if (!c.wad.empty())
        line += "; " + shown_name(wad.path) + " (a PWAD of COLORMAP, " + with_commas(wad.bytes.size()) + " bytes)";
    if (!c.preview.empty())
        line += "; " + shown_name(preview.path) + " (" + std::to_string(256 * preview_scale(layout.rows)) + " x " +
                std::to_string(layout.rows * preview_scale(layout.rows)) + " preview)";
    /* A file sent to standard output keeps it to itself. */
    bool stdout_taken = false;
    // One output on standard output is enough to move the summary line to stderr, where it can't
    // mix with the file's bytes.
    for (Output* o : outputs) stdout_taken = stdout_taken || to_standard_output(o->path);
    std::fprintf(stdout_taken ? stderr : stdout, "%s\n", line.c_str());
    return 0;
}

/* TABLE's bytes: the file, or its COLORMAP lump when it is a WAD. */
bool read_table(const std::string& path, Bytes* bytes, std::string* source, std::string* error) {
    if (!read_input_file(path, bytes, error)) return false;
    *source = path;
    // Bytes that don't look like a WAD are kept whole as the table, with the plain path as their
    // source.
    if (!looks_like_wad(bytes->data(), bytes->size())) return true;
    // Will point into the storage of *bytes, so the lump is copied into a new vector before *bytes
    // is replaced.
    const std::uint8_t* lump = nullptr;
    std::size_t size = 0;
    if (!find_wad_lump(bytes->data(), bytes->size(), "COLORMAP", &lump, &size, error)) return false;
    *bytes = Bytes(lump, lump + size);
    *source = path + "'s COLORMAP lump";
    return true;
}

// A negative row marks a byte outside the rows, which is named by its offset instead. A negative
// found value means the file ended before that byte.
std::string difference_words(const TableDifference& d) {
    std::string where = d.row >= 0 ? "row " + std::to_string(d.row) + ", column " + std::to_string(d.column)
                                   : "byte " + std::to_string(d.offset);
    std::string found = d.found < 0 ? "nothing (the file ends)" : std::to_string(d.found);
    return "(" + where + ", expected " + std::to_string(d.expected) + ", found " + found + ")";
}

/* The preview of a check or report (a build writes its own with its other
   outputs). */
bool write_preview(const EngineCommand& c, const EnginePalette& palette, const Bytes& table, std::string* error) {
    // No --preview is a success, so callers can call this unconditionally.
    if (c.preview.empty()) return true;
    if (same_file(c.preview, c.palette) || same_file(c.preview, c.table)) {
        *error = "--preview " + c.preview + " is PALETTE or TABLE itself; name another file";
        return false;
    }
    /* The check's or report's own words go to standard output. */
    if (to_standard_output(c.preview)) {
        const char* words = c.action == EngineAction::verify ? "check" : "report";
        *error = "--preview " + c.preview + " is standard output, where the " + words + " is printed; name a file";
        return false;
    }
    // Draws the bytes read from TABLE, not a freshly built table, so the picture shows what is
    // being checked or reported on.
    const Bytes png = table_preview_png(palette, table_layout(c.options), table.data(), table.size());
    return write_file_durably(file_name(c.preview), png.data(), png.size(), error);
}

// Returns 0 only when no entry differs. A difference and an error both return 1, but the
// difference is printed on stdout and the error on stderr.
int verify(const EngineCommand& c, const EnginePalette& palette) {
    Bytes found, expected;
    std::string source, error;
    if (!read_table(c.table, &found, &source, &error)) return fail(c.table + ": " + error);
    if (!build_engine_table(palette, c.options, &expected, &error)) return fail(c.palette + ": " + error);
    // Comes before the comparison, so a differing table still gets its picture, while a failed
    // preview ends the check without a verdict.
    if (!write_preview(c, palette, found, &error)) return fail(error);
    const TableComparison comparison =
        compare_tables(expected, found.data(), found.size(), c.options, differences_listed);
    const std::string of = "the " + table_words(c.options) + " of " + c.palette;
    if (comparison.differing == 0) {
        std::printf("harnex: %s is exactly %s\n", source.c_str(), of.c_str());
        return 0;
    }
    std::string first;
    for (const TableDifference& d : comparison.first) first += (first.empty() ? "" : ", ") + difference_words(d);
    const std::string sizes =
        found.size() == expected.size()
            ? ""
            : " (it is " + with_commas(found.size()) + " bytes, the table " + with_commas(expected.size()) + ")";
    std::printf("harnex: %s differs from %s in %s of %s entries%s; the first: %s\n", source.c_str(), of.c_str(),
                with_commas(comparison.differing).c_str(), with_commas(expected.size()).c_str(), sizes.c_str(),
                first.c_str());
    return 1;
}

// Measures without judging: large differences still return 0, and only a failure to read, analyse
// or write the preview returns 1.
int report(const EngineCommand& c, const EnginePalette& palette) {
    Bytes table;
    std::string source, error;
    if (!read_table(c.table, &table, &source, &error)) return fail(c.table + ": " + error);
    std::vector<TableRowReport> rows;
    if (!report_table(palette, c.options, table.data(), table.size(), &rows, &error))
        return fail(source + ": " + error);
    if (!write_preview(c, palette, table, &error)) return fail(error);
    std::printf("harnex: %s read as the %s of %s: CIEDE2000 per row\n", source.c_str(), table_words(c.options).c_str(),
                c.palette.c_str());
    // The widths 5, 8, 8 and 10 match the row format below; change both together.
    std::printf("%5s %8s %8s %10s\n", "row", "mean", "worst", "flat runs");
    for (const TableRowReport& r : rows)
        std::printf("%5d %8.3f %8.3f %10d\n", r.row, r.mean_difference, r.worst_difference, r.flat_runs);
    return 0;
}

}  // namespace

int engine_main(int argc, char** argv) {
    EngineCommand command;
    std::string error;
    if (!parse_engine_command(argc, argv, &command, &error)) {
        /* A picture whose name starts with "-" reads as an option. */
        struct stat st {};
        if (::stat(argv[1], &st) == 0 && !S_ISDIR(st.st_mode))
            error += std::string("; for the picture ") + argv[1] + ", give ./" + argv[1];
        return fail(error);
    }
    EnginePalette palette;
    PaletteFileFormat found = PaletteFileFormat::detect;
    const bool writes = command.action == EngineAction::build;
    // Adds "nothing written" only for a build; a check or report gets the bare reason.
    auto refuse = [&](const std::string& why) { return writes ? fail_writing(why) : fail(why); };
    if (!read_palette_file(command.palette, command.palette_format, &palette, &found, &error))
        return refuse(command.palette + ": " + error);
    // Asked before the switch, so an unsuitable palette or option set is refused before an output
    // is opened or TABLE is read. An empty string means no problem.
    const std::string problem = table_problem(palette, command.options);
    if (!problem.empty()) return refuse(command.palette + ": " + problem);
    switch (command.action) {
    case EngineAction::build: return build(command, palette, found);
    case EngineAction::verify: return verify(command, palette);
    case EngineAction::report: return report(command, palette);
    }
    // Reached only if action holds none of the three values. Without a default case, compilers can
    // warn when a new action is not handled.
    return 1;
}
