/* engine_table_test.cpp - the engines' shade tables against the rules'
   plain loops on palettes chosen to show each rule's corners, the demo's
   table against harnex's own, and the names, checks and reports around
   them. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine_palettes.h"
#include "generator/engine_table.h"
#include "reference/engine_reference.h"
#include "pcx/pcx_format.h"
#include "test_support.h"
#include "tools/default_pictures.h"

namespace {

// Holds the table builder's bytes to three standards: a reference function, a file the harnex
// program writes, and values that follow from simple palettes. The parsing, checking, comparing
// and reporting functions around it run on lists of cases. Most tests start from options_for,
// which sets a format and its rules and leaves the rest at their defaults, and then change single
// fields. built makes a file and checks its size against the layout; first_difference turns a
// comparison into one line of text, so "same" is the passing answer.
TableOptions options_for(TableFormat format, TableRules rules = TableRules::standard) {
    TableOptions o;
    o.format = format;
    o.rules = rules;
    return o;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns the file. A failed build is recorded here and the caller still goes on
// with what it gets.
std::vector<std::uint8_t> built(const EnginePalette& palette, const TableOptions& options) {
    std::vector<std::uint8_t> file;
    std::string error;
    EXPECT_TRUE(build_engine_table(palette, options, &file, &error)) << error;
    EXPECT_EQ(file.size(), table_layout(options).file_size);
    return file;
}

/* Where two tables first differ, for a message that says where to look. */
std::string first_difference(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& found,
                             const TableOptions& options) {
    // The limit of 1 bounds only the list of differences kept; c.differing still counts them all.
    // So c.first[0] exists whenever that count is not 0.
    const TableComparison c = compare_tables(expected, found.data(), found.size(), options, 1);
    if (c.differing == 0) return "same";
    const TableDifference& d = c.first[0];
    return std::to_string(c.differing) + " bytes differ, first at " + std::to_string(d.offset) + " (row " +
           std::to_string(d.row) + ", column " + std::to_string(d.column) + "): expected " +
           std::to_string(d.expected) + ", found " + std::to_string(d.found);
}

// name is a bare pointer, so its text must outlive the case: either a literal or a string held in
// static storage.
struct RuleCase {
    const char* name;
    TableOptions options;
};

// Returns sixteen cases: eight settings with no reserve list, then the same eight with one. Tests
// tell the halves apart by reserve_given.
std::vector<RuleCase> rule_cases() {
    std::vector<RuleCase> cases;
    cases.push_back({"doom id", options_for(TableFormat::doom_colormap)});
    cases.push_back({"doom freedoom", options_for(TableFormat::doom_colormap, TableRules::freedoom)});
    cases.push_back({"quake qlumpy", options_for(TableFormat::quake_colormap)});
    TableOptions few = options_for(TableFormat::quake_colormap);
    few.levels = 7;
    few.fullbrights = 3;
    cases.push_back({"quake qlumpy, 7 levels, 3 fullbrights", few});
    cases.push_back({"quake overbright", options_for(TableFormat::quake_colormap, TableRules::overbright)});
    cases.push_back({"build", options_for(TableFormat::build_palette)});
    TableOptions odd = options_for(TableFormat::build_palette);
    odd.shades = 7;
    // At 256 a blend is wholly the second colour: from 10 to 50, (40 * 256 + 128) >> 8 is 40,
    // which gives 50. The case with 0 further down gives 10, the first colour.
    odd.translucency = 256;
    // A green weight of 0 takes green out of the distance, so entries that differ only in green
    // tie and the order of the search decides.
    odd.weights[0] = 1, odd.weights[1] = 0, odd.weights[2] = 5;
    cases.push_back({"build, 7 shades, full translucency, weights 1,0,5", odd});
    TableOptions none = options_for(TableFormat::build_palette);
    // With one shade the only row has the full factor, so its targets are the palette's own
    // colours.
    none.shades = 1;
    none.translucency = 0;
    cases.push_back({"build, 1 shade, no translucency", none});
    /* Reserves: the identity in the light rows, never chosen. */
    for (RuleCase c : std::vector<RuleCase>(cases.begin(), cases.end())) {
        std::string error;
        EXPECT_TRUE(parse_reserve_list("0-3,17,100-139,250-255", &c.options, &error)) << error;
        // c.name will point into these strings, so they must outlive the call. Names are added and
        // never removed, and a string this long keeps its buffer when the vector grows and moves
        // it, so earlier pointers stay good.
        static std::vector<std::string> names;
        names.push_back(std::string(c.name) + ", reserving 0-3,17,100-139,250-255");
        c.name = names.back().c_str();
        // The loop walks a copy of the list, because this push_back may move the elements of cases
        // and also makes it longer.
        cases.push_back(c);
    }
    return cases;
}

// Sixteen cases on six palettes make 96 tables. EXPECT lets the run go on after a mismatch, so one
// run lists every failing pair.
TEST(EngineTable, EveryRuleGivesItsPlainLoopsBytesOnEveryPalette) {
    const std::vector<NamedPalette> palettes = test_palettes();
    for (const RuleCase& c : rule_cases())
        for (const NamedPalette& p : palettes) {
            const std::vector<std::uint8_t> expected = engine_table_reference(p.palette, c.options);
            const std::vector<std::uint8_t> found = built(p.palette, c.options);
            EXPECT_EQ(first_difference(expected, found, c.options), "same") << c.name << " on " << p.name;
        }
}

/* The literal loops share the reserve rules with the product, so what a
   reserve means is checked here on its own. */
TEST(EngineTable, ReservedEntriesAreThemselvesInLightRowsAndNeverChosen) {
    const EnginePalette palette = test_palettes()[1].palette;
    for (RuleCase c : rule_cases()) {
        // Cases that already carry a reserve are passed over; the plain ones are given the same
        // list below, so each setting is looked at once.
        if (c.options.reserve_given) continue;
        std::string error;
        ASSERT_TRUE(parse_reserve_list("0-3,17,100-139,250-255", &c.options, &error));
        const std::vector<std::uint8_t> file = built(palette, c.options);
        const TableLayout layout = table_layout(c.options);
        // Under the standard rules Quake's row 0 is the identity, so it holds reserved numbers
        // without choosing them. The loop therefore starts at row 1 for these rules.
        const bool qlumpy = c.options.format == TableFormat::quake_colormap && c.options.rules == TableRules::standard;
        for (int row = qlumpy ? 1 : 0; row < layout.rows; ++row)
            for (int column = 0; column < 256; ++column) {
                const int held = file[layout.rows_offset + row * 256 + column];
                // Only the first 32 of Doom's 34 rows are light rows. In rows 32 and 33 a reserved
                // column need not hold its own number, so those rows go on to the checks below.
                const bool light_row = c.options.format != TableFormat::doom_colormap || row < 32;
                if (light_row && table_entry_reserved(c.options, column)) {
                    ASSERT_EQ(held, column) << c.name << " row " << row;
                } else if (qlumpy && column >= 256 - c.options.fullbrights) {
                    // A given list replaces the default reserve, so with 32 fullbrights column 230
                    // is not reserved here. It is still a fullbright and must hold its own number.
                    ASSERT_EQ(held, column) << c.name << " row " << row;
                } else if (!(c.options.format == TableFormat::quake_colormap && column >= 224 &&
                             c.options.rules == TableRules::overbright) &&
                           !(c.options.format == TableFormat::doom_colormap && c.options.rules == TableRules::standard &&
                             row == 33)) {
                    // Two places are exempt from this check: overbright's columns from 224 up, and
                    // row 33 under id's rule, which holds the constant 0 although entry 0 is
                    // reserved here.
                    ASSERT_FALSE(table_entry_reserved(c.options, held)) << c.name << " row " << row << " column " << column;
                }
            }
    }
}

/* Doom's start (entry 0 at twice the target's squared length) shows: on
   the palette whose entry 0 is white, black's darkest row goes to entry
   0 under id's rule and to a dark entry under Freedoom's. */
TEST(EngineTable, DoomsStartingBestGivesEntryZeroWhenNothingIsNearer) {
    // Position 5 is the palette whose entry 0 is white and whose other entries each have channels
    // adding up to 60 or more. Tests pick palettes by position, so a new one belongs at the end of
    // the list.
    const EnginePalette palette = test_palettes()[5].palette;
    const std::vector<std::uint8_t> id = built(palette, options_for(TableFormat::doom_colormap));
    const std::vector<std::uint8_t> freedoom =
        built(palette, options_for(TableFormat::doom_colormap, TableRules::freedoom));
    int zero = 0;
    // Row 31 keeps 1/32 of a colour, so white comes down to about (8, 8, 8). Its search starts
    // from 2 * 192 = 384, while an entry such as (20, 20, 20) is 3 * 144 = 432 away, so entry 0
    // stands.
    for (int c = 0; c < 256; ++c) zero += id[31 * 256 + c] == 0;
    EXPECT_GT(zero, 128) << "the darkest row's targets are near black, which no entry is nearer than twice their length";
    EXPECT_NE(freedoom[31 * 256 + 5], 0);
    // Row 33 under id's rule does not depend on the palette: it is 0 even here, where entry 0 is
    // white.
    EXPECT_EQ(id[33 * 256 + 9], 0);
}

/* The demo's table is harnex's: the program run headless on a PCX with
   the palette, in a folder of its own. */
TEST(EngineTable, TheDemosTableIsWhatHarnexWritesForThePicture) {
    Palette dac;
    make_default_palette(dac);
    std::vector<std::uint8_t> file_palette(768);
    EnginePalette palette;
    palette.count = 256;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) {
            // The picture file and the palette given to the builder get the same 8-bit values, so
            // both sides start from the same colours.
            file_palette[i * 3 + k] = pcx_dac_to_file(dac[i][k]);
            palette.rgb[i][k] = file_palette[i * 3 + k];
        }
    /* Entry 255 is not read from a PCX: a colour there changes nothing. */
    palette.rgb[255][0] = 200;

    TempFolder folder;
    // In PCX run-length coding a byte with its top two bits set is a count: 0xC5 means five
    // pixels, here of colour 7.
    write_bytes(folder.file("pic.pcx"), pcx_file({0xC5, 7}, file_palette));
    // The command below makes this file the program's standard input, so the run takes nothing
    // from the terminal.
    write_bytes(folder.file("keys"), {'k', '\n'});
    // The link leads to the running test binary, so harnex is looked for beside it whatever the
    // working directory is.
    const std::string harnex = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "harnex";
    ASSERT_TRUE(std::filesystem::exists(harnex)) << harnex << " is built with the tests";
    // The cd makes the program work inside the temporary folder, where its output is then looked
    // for. The quotes let either path hold spaces.
    const std::string command = "cd '" + folder.path + "' && QUORVEL_VIDEO=headless '" + harnex +
                                "' pic.pcx <keys >out.txt 2>err.txt";
    // The shell joins the two commands with &&, so a status of 0 means that both the cd and harnex
    // succeeded.
    ASSERT_EQ(std::system(command.c_str()), 0) << read_bytes(folder.file("err.txt")).size() << " bytes of errors";
    const std::vector<std::uint8_t> from_harnex = read_bytes(folder.file("FOG.TBL"));
    ASSERT_EQ(from_harnex.size(), shade_file_size);

    reset_pc();   /* no mode ever set: the progress marks need no display */
    const TableOptions fog = options_for(TableFormat::fog);
    // Copied after reset_pc and before the first build, so a difference found afterwards comes
    // from building the table.
    Palette before;
    std::memcpy(before, toolkit_state.palette, sizeof before);
    EXPECT_EQ(first_difference(from_harnex, built(palette, fog), fog), "same");
    EXPECT_EQ(std::memcmp(before, toolkit_state.palette, sizeof before), 0) << "the toolkit's palette was left changed";

    /* The same palette at 6 bits is the same table. */
    EnginePalette six;
    six.count = 256;
    six.bits = 6;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) six.rgb[i][k] = dac[i][k];
    EXPECT_EQ(first_difference(from_harnex, built(six, fog), fog), "same");

    /* An empty reserve takes the masked search: it must agree too. */
    TableOptions masked = fog;
    masked.reserve_given = true;
    EXPECT_EQ(first_difference(from_harnex, built(palette, masked), masked), "same");
}

/* A reserve in the demo's table: reserved colours' rows are themselves,
   and every other entry is the nearest unreserved one by the demo's own
   distance (checked here on a grey ramp, where that is plain to see). */
TEST(EngineTable, TheDemosTableKeepsReservedColoursAndAvoidsThem) {
    EnginePalette grey;
    grey.count = 256;
    grey.bits = 6;
    // Each grey from 0 to 63 fills four entries in a row: entries 32 to 35 are all grey 8.
    for (int i = 0; i < 256; ++i) grey.rgb[i][0] = grey.rgb[i][1] = grey.rgb[i][2] = static_cast<std::uint8_t>(i / 4);
    TableOptions o = options_for(TableFormat::fog);
    std::string error;
    // The list takes whole greys out: 0-7 are greys 0 and 1, and 128-131 are all four entries of
    // grey 32. No equal colour is left to stand in for them.
    ASSERT_TRUE(parse_reserve_list("0-7,128-131", &o, &error));
    const std::vector<std::uint8_t> file = built(grey, o);
    // In this format a row belongs to a colour and the column is the level, so a reserved colour
    // must hold its own number along its whole row.
    for (int level = 0; level < 256; ++level) {
        EXPECT_EQ(file[5 * 256 + level], 5);
        EXPECT_EQ(file[130 * 256 + level], 130);
    }
    // The file has 65535 bytes, one short of 256 full rows, so the loop goes by offset and stops
    // at the file's end. i / 256 gives the colour and i % 256 the level.
    for (std::size_t i = 0; i < file.size(); ++i) {
        const int row = static_cast<int>(i / 256);
        if (table_entry_reserved(o, row)) continue;
        ASSERT_FALSE(table_entry_reserved(o, file[i])) << "offset " << i;
        /* The darkest level is near black, which (greys 0 and 1 reserved)
           only entry 255 still is: the demo's palette ends in black. */
        if (i % 256 == 0) {
            EXPECT_EQ(file[i], 255) << "row " << row;
        }
    }
    /* The lowest index of the four equal greys 32..35. */
    EXPECT_EQ(file[33 * 256 + 127], 32);
}

// is_rule picks the parser to call. format matters to rule names only, and value, the enum as a
// number, is compared only when the name is accepted.
struct NameCase {
    const char* text;
    TableFormat format;
    bool is_rule;
    bool accepted;
    int value;
};

// The same rule name may be good for one format and refused for another: "freedoom" is taken for
// doom-colormap but not for quake-colormap. Matching is by whole name and case, so "doom" and
// "Doom-colormap" both fail.
TEST(EngineTable, NamesParseOnlyForTheirFormat) {
    const NameCase cases[] = {
        {"fog", TableFormat::fog, false, true, (int)TableFormat::fog},
        {"doom-colormap", TableFormat::fog, false, true, (int)TableFormat::doom_colormap},
        {"quake-colormap", TableFormat::fog, false, true, (int)TableFormat::quake_colormap},
        {"build-palette", TableFormat::fog, false, true, (int)TableFormat::build_palette},
        {"Doom-colormap", TableFormat::fog, false, false, 0},
        {"doom", TableFormat::fog, false, false, 0},
        {"id", TableFormat::doom_colormap, true, true, (int)TableRules::standard},
        {"freedoom", TableFormat::doom_colormap, true, true, (int)TableRules::freedoom},
        {"qlumpy", TableFormat::quake_colormap, true, true, (int)TableRules::standard},
        {"overbright", TableFormat::quake_colormap, true, true, (int)TableRules::overbright},
        {"build", TableFormat::build_palette, true, true, (int)TableRules::standard},
        {"demo", TableFormat::fog, true, true, (int)TableRules::standard},
        {"freedoom", TableFormat::quake_colormap, true, false, 0},
        {"overbright", TableFormat::doom_colormap, true, false, 0},
        {"id", TableFormat::quake_colormap, true, false, 0},
        {"qlumpy", TableFormat::build_palette, true, false, 0},
        {"", TableFormat::doom_colormap, true, false, 0},
    };
    for (const NameCase& c : cases) {
        if (c.is_rule) {
            // Starts at a value that the accepted names other than overbright must replace, so a
            // parser that returned true without storing its result would be caught.
            TableRules r = TableRules::overbright;
            EXPECT_EQ(parse_table_rules(c.text, c.format, &r), c.accepted) << c.text;
            if (c.accepted) {
                EXPECT_EQ(static_cast<int>(r), c.value) << c.text;
                // The way back needs the format as well, since the standard rules are called id,
                // qlumpy, build or demo depending on it.
                EXPECT_STREQ(table_rules_name(c.format, r), c.text);
            }
        } else {
            TableFormat f = TableFormat::build_palette;
            EXPECT_EQ(parse_table_format(c.text, &f), c.accepted) << c.text;
            if (c.accepted) {
                EXPECT_EQ(static_cast<int>(f), c.value) << c.text;
                EXPECT_STREQ(table_format_name(f), c.text);
            }
        }
    }
    EXPECT_STREQ(table_default_output(TableFormat::doom_colormap), "COLORMAP.lmp");
    EXPECT_STREQ(table_default_output(TableFormat::build_palette), "PALETTE.DAT");
}

struct ReserveCase {
    const char* text;
    const char* error;   /* null: accepted */
    int first, last;     /* the range it sets, beside entry 0 set before */
};

TEST(EngineTable, ReserveListsParseOrSayWhichPieceIsWrong) {
    const ReserveCase cases[] = {
        {"224-255", nullptr, 224, 255},
        {"7", nullptr, 7, 7},
        {"9-9,10-12", nullptr, 9, 12},
        {"", "--reserve needs a list of entries such as 224-255 or 0,240-247", 0, 0},
        {"3-1", "--reserve: \"3-1\" runs backwards; write 1-3", 0, 0},
        {"1-256", "--reserve: \"1-256\" is not an entry or a range A-B of entries 0..255", 0, 0},
        {"4,,5", "--reserve: \"\" is not an entry or a range A-B of entries 0..255", 0, 0},
        {"4,", "--reserve: \"\" is not an entry or a range A-B of entries 0..255", 0, 0},
        {" 4", "--reserve: \" 4\" is not an entry or a range A-B of entries 0..255", 0, 0},
        {"-4", "--reserve: \"-4\" is not an entry or a range A-B of entries 0..255", 0, 0},
        {"1-2-3", "--reserve: \"1-2-3\" is not an entry or a range A-B of entries 0..255", 0, 0},
        {"0009", "--reserve: \"0009\" is not an entry or a range A-B of entries 0..255", 0, 0},
    };
    for (const ReserveCase& c : cases) {
        TableOptions o;
        std::string error;
        // Entry 0 is reserved beforehand, so an accepted list can be seen to add to what was
        // there, and a refused one to leave it alone.
        ASSERT_TRUE(parse_reserve_list("0", &o, &error));
        const TableOptions before = o;
        const bool ok = parse_reserve_list(c.text, &o, &error);
        EXPECT_EQ(ok, c.error == nullptr) << c.text;
        if (!ok) {
            EXPECT_EQ(error, c.error);
            // A refusal must undo or hold back the good pieces too: "4,,5" starts with a valid
            // entry, yet entry 4 must not be left reserved.
            EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0) << c.text << ": options changed";
            continue;
        }
        /* A second list adds to the first. */
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(o.reserved[i], i == 0 || (i >= c.first && i <= c.last)) << c.text << " entry " << i;
    }
}

TEST(EngineTable, DefaultReservesAreQuakesFullbrightsAlone) {
    TableOptions q = options_for(TableFormat::quake_colormap);
    q.fullbrights = 32;
    // With 32 fullbrights the first one is 256 - 32 = 224, so 223 is the last entry free by
    // default.
    EXPECT_FALSE(table_entry_reserved(q, 223));
    EXPECT_TRUE(table_entry_reserved(q, 224));
    TableOptions over = options_for(TableFormat::quake_colormap, TableRules::overbright);
    TableOptions doom = options_for(TableFormat::doom_colormap);
    for (int i = 0; i < 256; ++i) EXPECT_FALSE(table_entry_reserved(over, i) || table_entry_reserved(doom, i));
    std::string error;
    // q still has 32 fullbrights after this call. What changes is that the reserve now comes from
    // the list alone.
    ASSERT_TRUE(parse_reserve_list("3", &q, &error));
    EXPECT_FALSE(table_entry_reserved(q, 224)) << "a given list replaces the default";
    EXPECT_TRUE(table_entry_reserved(q, 3));
}

// An empty problem marks settings that must be accepted; what only labels the case in messages.
struct ProblemCase {
    const char* what;
    int count, bits;
    TableOptions options;
    const char* problem;
};

TEST(EngineTable, ProblemsNameTheSettingOrTheColourCount) {
    // Builds a whole set of options inside the list of cases: the defaults for a format and rules,
    // with one change applied.
    auto with = [](TableFormat f, TableRules r, auto change) {
        TableOptions o = options_for(f, r);
        change(o);
        return o;
    };
    auto same = [](TableOptions&) {};
    const TableFormat doom = TableFormat::doom_colormap, quake = TableFormat::quake_colormap,
                      build = TableFormat::build_palette;
    const TableRules standard = TableRules::standard;
    const ProblemCase cases[] = {
        {"16 colours", 16, 8, with(doom, standard, same), "the palette has 16 colours; doom-colormap needs 256"},
        {"16 colours, fog", 16, 8, with(TableFormat::fog, standard, same), ""},
        {"no colours", 0, 8, with(TableFormat::fog, standard, same),
         "the palette has 0 colours; a palette holds 1..256"},
        {"7 bits", 256, 7, with(doom, standard, same), "the palette's channels have 7 bits; only 6 or 8 are read"},
        {"wrong rules", 256, 8, with(quake, TableRules::freedoom, same),
         "rules freedoom are not quake-colormap's (it takes qlumpy or overbright)"},
        {"wrong rules", 256, 8, with(build, TableRules::overbright, same),
         "rules overbright are not build-palette's (it takes build)"},
        {"levels", 256, 8, with(quake, standard, [](TableOptions& o) { o.levels = 1; }),
         "--levels 1 is out of range: quake-colormap takes 2..256"},
        {"levels unused", 256, 8, with(quake, TableRules::overbright, [](TableOptions& o) { o.levels = 1; }), ""},
        {"fullbrights", 256, 8, with(quake, standard, [](TableOptions& o) { o.fullbrights = 257; }),
         "--fullbrights 257 is out of range: quake-colormap takes 0..256"},
        {"all fullbright", 256, 8, with(quake, standard, [](TableOptions& o) { o.fullbrights = 256; }), ""},
        {"shades", 256, 8, with(build, standard, [](TableOptions& o) { o.shades = 0; }),
         "--shades 0 is out of range: build-palette takes 1..256"},
        {"translucency", 256, 8, with(build, standard, [](TableOptions& o) { o.translucency = -1; }),
         "--translucency -1 is out of range: build-palette takes 0..256"},
        {"weights", 256, 8, with(build, standard, [](TableOptions& o) { o.weights[2] = 2000; }),
         "--weights: the blue weight 2000 is out of range: each weight is 0..1024"},
        {"zero weights", 256, 8, with(build, standard, [](TableOptions& o) { o.weights[0] = o.weights[1] = o.weights[2] = 0; }),
         "--weights 0,0,0 make every colour equally near: give at least one weight above 0"},
        {"all reserved", 256, 8, with(doom, standard, [](TableOptions& o) {
             o.reserve_given = true;
             std::fill(o.reserved, o.reserved + 256, true);
         }),
         "--reserve leaves no entry the table may choose: keep at least one colour unreserved"},
        {"qlumpy's 255 is no candidate", 256, 8, with(quake, standard, [](TableOptions& o) {
             // Entry 255 is the only one left unreserved, and the settings are still refused,
             // because the search under these rules does not choose 255.
             o.fullbrights = 0;
             o.reserve_given = true;
             std::fill(o.reserved, o.reserved + 255, true);
         }),
         "--reserve leaves no entry the table may choose: keep at least one colour unreserved"},
    };
    // The check and the builder must agree: a build succeeds exactly when table_problem returns an
    // empty text, and otherwise its error is that same text.
    for (const ProblemCase& c : cases) {
        EnginePalette p;
        p.count = c.count;
        p.bits = c.bits;
        EXPECT_EQ(table_problem(p, c.options), c.problem) << c.what;
        std::vector<std::uint8_t> file{1, 2};
        std::string error;
        EXPECT_EQ(build_engine_table(p, c.options, &file, &error), *c.problem == 0) << c.what;
        if (*c.problem) {
            EXPECT_EQ(error, c.problem) << c.what;
        }
    }
    EnginePalette six;
    six.count = 256;
    six.bits = 6;
    // One past the 6-bit limit, in a single channel, so the message has to name both the entry and
    // the channel.
    six.rgb[9][1] = 64;
    EXPECT_EQ(table_problem(six, options_for(doom)), "colour 9's green is 64, past the 63 a 6-bit palette holds");
}

// The sizes follow from rows of 256 bytes. Doom has 34 rows, 8704 bytes; Quake has 64 rows and one
// more byte under qlumpy but not under overbright. PALETTE.DAT puts 768 bytes of palette and a
// 2-byte count before its shades, hence the offset 770.
TEST(EngineTable, LayoutsGiveEachFilesSizeAndRows) {
    struct LayoutCase {
        TableOptions options;
        std::size_t size, offset;
        int rows;
    } cases[] = {
        {options_for(TableFormat::fog), 65535, 0, 255},
        {options_for(TableFormat::doom_colormap), 8704, 0, 34},
        {options_for(TableFormat::quake_colormap), 16385, 0, 64},
        {options_for(TableFormat::quake_colormap, TableRules::overbright), 16384, 0, 64},
        {options_for(TableFormat::build_palette), 768 + 2 + 32 * 256 + 65536, 770, 32},
    };
    for (const LayoutCase& c : cases) {
        const TableLayout l = table_layout(c.options);
        EXPECT_EQ(l.file_size, c.size);
        EXPECT_EQ(l.rows_offset, c.offset);
        EXPECT_EQ(l.rows, c.rows);
    }
    /* The count and palette head a PALETTE.DAT. */
    TableOptions b = options_for(TableFormat::build_palette);
    // This comes to 256, the most shades allowed and the first count that does not fit in one
    // byte.
    b.shades = 300 - 44;
    const EnginePalette p = test_palettes()[2].palette;
    const std::vector<std::uint8_t> file = built(p, b);
    // The count is stored low byte first, so 256 is written as 0 and then 1.
    EXPECT_EQ(file[768], 0);
    EXPECT_EQ(file[769], 1);
    // The green of entry 17, from a 6-bit palette: the value must be in the file as it stands in
    // the palette.
    EXPECT_EQ(file[3 * 17 + 1], p.rgb[17][1]);
}

TEST(EngineTable, ComparisonsCountEveryDifferingAndMissingByte) {
    const TableOptions b = options_for(TableFormat::build_palette);
    // Every byte starts as 7, so the differences are just the ones made below.
    std::vector<std::uint8_t> expected(table_layout(b).file_size, 7);
    std::vector<std::uint8_t> found = expected;
    found[3] = 1;             /* the palette */
    found[770 + 256 + 5] = 9; /* shade 1, column 5 */
    found.resize(found.size() - 2);
    const TableComparison c = compare_tables(expected, found.data(), found.size(), b, 2);
    // Two changed bytes and two cut from the end make four. The limit of 2 shortens the list but
    // not the count.
    EXPECT_EQ(c.differing, 4u);
    ASSERT_EQ(c.first.size(), 2u);
    EXPECT_EQ(c.first[0].offset, 3u);
    // Offset 3 lies before the first row at 770, and -1 says that it belongs to no row.
    EXPECT_EQ(c.first[0].row, -1);
    // Offset 1031 less 770 is 261, which is row 1, column 5.
    EXPECT_EQ(c.first[1].row, 1);
    EXPECT_EQ(c.first[1].column, 5);
    EXPECT_EQ(c.first[1].expected, 7);
    EXPECT_EQ(c.first[1].found, 9);
    const TableComparison all = compare_tables(expected, found.data(), found.size(), b, 10);
    // A byte the table lacks is reported as -1, which no real byte can be. The extra byte further
    // down gets the same mark on its expected side.
    EXPECT_EQ(all.first.back().found, -1);
    EXPECT_EQ(all.first.back().offset, expected.size() - 1);
    std::vector<std::uint8_t> longer = expected;
    longer.push_back(0);
    const TableComparison extra = compare_tables(expected, longer.data(), longer.size(), b, 10);
    EXPECT_EQ(extra.differing, 1u);
    EXPECT_EQ(extra.first[0].expected, -1);
}

/* The report on a grey ramp, where the nearest grey and the difference
   are easy to know. */
TEST(EngineTable, ReportsMeasureTheDistanceToTheTargetsAndTheFlatRuns) {
    EnginePalette grey;
    grey.count = 256;
    for (int i = 0; i < 256; ++i) grey.rgb[i][0] = grey.rgb[i][1] = grey.rgb[i][2] = static_cast<std::uint8_t>(i);
    const TableOptions o = options_for(TableFormat::doom_colormap, TableRules::freedoom);
    std::vector<std::uint8_t> file = built(grey, o);
    std::vector<TableRowReport> rows;
    std::string error;
    ASSERT_TRUE(report_table(grey, o, file.data(), file.size(), &rows, &error)) << error;
    ASSERT_EQ(rows.size(), 34u);
    /* Row 0 holds every colour exactly; the others are at most half a
       grey step off. */
    EXPECT_EQ(rows[0].worst_difference, 0.0);
    // No row here can be exact: row 1 takes grey 1 to 31/32 and row 31 takes it to 1/32, both
    // between two entries.
    for (int r = 1; r < 32; ++r) {
        EXPECT_GT(rows[r].worst_difference, 0.0) << r;
        EXPECT_LT(rows[r].worst_difference, 0.5) << r;
    }
    /* Rows 0 and 1 differ in every column past 31 (v and 31v/32 round
       apart); below it some round together. */
    EXPECT_GT(rows[0].flat_runs, 0);
    EXPECT_LT(rows[0].flat_runs, 64);
    EXPECT_EQ(rows[31].flat_runs, 0) << "rows 32 and 33 do not shade on from row 31";
    EXPECT_EQ(rows[32].flat_runs, 0) << "rows 32 and 33 do not shade on from row 31";

    /* Spoiling an entry makes its row worse and no other. */
    std::vector<TableRowReport> spoiled;
    // The target here is 200 * 12 / 32 = 75, and entry 0 is black, so this one entry sets the
    // row's worst difference and raises its mean.
    file[20 * 256 + 200] = 0;
    ASSERT_TRUE(report_table(grey, o, file.data(), file.size(), &spoiled, &error));
    EXPECT_GT(spoiled[20].worst_difference, 20.0);
    EXPECT_GT(spoiled[20].mean_difference, rows[20].mean_difference);
    EXPECT_EQ(spoiled[21].worst_difference, rows[21].worst_difference);

    // A report needs a table of exactly the layout's size, so one byte less is refused before
    // anything is measured.
    EXPECT_FALSE(report_table(grey, o, file.data(), file.size() - 1, &rows, &error));
    EXPECT_EQ(error, "the table has 8703 bytes; doom-colormap with these settings has 8704");
}

// The function returns true only where the table searches for a colour, and then fills t. Entries
// that are copied or constant, and rows past the end, have no target and give false.
TEST(EngineTable, TargetsAreTheRulesColoursAndSkipKeptEntries) {
    EnginePalette p = test_palettes()[1].palette;
    double t[3];
    const TableOptions id = options_for(TableFormat::doom_colormap);
    ASSERT_TRUE(table_entry_target(p, id, 8, 40, t));
    // Row 8 of 32 keeps 24/32 of the colour. The division is in floating point because a target
    // keeps its fraction and is not rounded to a palette value.
    EXPECT_DOUBLE_EQ(t[1], p.rgb[40][1] * 24 / 32.0);
    EXPECT_FALSE(table_entry_target(p, id, 33, 40, t)) << "id's black row is a constant";
    EXPECT_TRUE(table_entry_target(p, options_for(TableFormat::doom_colormap, TableRules::freedoom), 33, 40, t));
    const TableOptions q = options_for(TableFormat::quake_colormap);
    EXPECT_FALSE(table_entry_target(p, q, 0, 40, t)) << "row 0 is the identity";
    EXPECT_FALSE(table_entry_target(p, q, 5, 230, t)) << "a fullbright";
    EXPECT_FALSE(table_entry_target(p, q, 64, 40, t)) << "past the rows";
    ASSERT_TRUE(table_entry_target(p, options_for(TableFormat::build_palette), 16, 3, t));
    // Row 16 of the default 32 shades keeps (32 - 16) / 32, one half of the colour.
    EXPECT_DOUBLE_EQ(t[0], p.rgb[3][0] / 2.0);
}

}  // namespace
