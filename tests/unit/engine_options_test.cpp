/* Harnex's engine command line: which runs it takes, what a command
   parses into, and the table's preview decoded by libpng. */
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "generator/engine_options.h"
#include "generator/table_preview.h"

namespace {

// Drives the command-line parser and the table preview on fixed cases. Args turns a list of words
// into a writable argc and argv, with "harnex" in front as the program name, and each command-line
// case hands that pair to the functions under test. Its argv points into its own strings, so an
// Args must not be copied, nor its words changed, while those pointers are in use. The preview
// test stands apart: it makes up a small table, has it drawn as a PNG and compares each decoded
// pixel with the palette colour of its entry.
struct Args {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit Args(std::vector<std::string> w) : words(std::move(w)) {
        // The name goes in before any pointer is taken: an insert moves the strings, and a pointer
        // taken earlier could be left pointing at moved or freed text.
        words.insert(words.begin(), "harnex");
        for (std::string& s : words) argv.push_back(s.data());
    }
    int argc() const { return int(argv.size()); }
    char** data() { return argv.data(); }
};

// Each row holds the words after the program name and the answers wanted from the two predicates.
// A leading option such as --format or -o makes an engine command, while a leading picture name
// does not, whatever options follow it. Only a --show before "--" counts as a request to show.
TEST(EngineOptions, TheFirstArgumentChoosesTheRun) {
    const struct {
        std::vector<std::string> args;
        bool engine, shows;
    } cases[] = {
        {{}, false, false},
        {{"picture.pcx"}, false, false},
        {{"picture.pcx", "--format", "fog"}, false, false}, /* the plain run ignores what follows */
        {{"-"}, false, false},
        {{"--help"}, false, false},
        {{"--version"}, false, false},
        {{"--format", "fog", "p.pcx"}, true, false},
        {{"-o", "x", "--format", "fog", "p.pcx"}, true, false},
        {{"--format", "fog", "--show", "p.pcx"}, true, true},
        {{"--format", "fog", "--", "--show"}, true, false}, /* a palette named --show */
    };
    for (const auto& c : cases) {
        Args a(c.args);
        // The first case has no words at all, so c.args[0] may be read only after the empty check.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(is_engine_command(a.argc(), a.data()), c.engine);
        EXPECT_EQ(engine_command_shows(a.argc(), a.data()), c.shows);
    }
}

TEST(EngineOptions, CommandsParseIntoTheirSettings) {
    {
        // The palette name stands between options, and --rules takes its value after an equals
        // sign where the others take the next word. Both spellings and either position must give
        // the same settings.
        Args a({"--format", "quake-colormap", "--rules=overbright", "--palette-format", "jasc", "pal.txt", "-o",
                "out.lmp", "--preview", "p.png"});
        EngineCommand c;
        std::string error;
        ASSERT_TRUE(parse_engine_command(a.argc(), a.data(), &c, &error)) << error;
        EXPECT_EQ(c.action, EngineAction::build);
        EXPECT_EQ(c.options.format, TableFormat::quake_colormap);
        EXPECT_EQ(c.options.rules, TableRules::overbright);
        EXPECT_EQ(c.palette_format, PaletteFileFormat::jasc);
        EXPECT_EQ(c.palette, "pal.txt");
        EXPECT_EQ(c.output, "out.lmp");
        EXPECT_EQ(c.preview, "p.png");
        EXPECT_TRUE(c.wad.empty());
        EXPECT_FALSE(c.show);
    }
    {
        // Zero is a proper value for the translucency and for a single weight, so this command
        // shows that a given 0 is kept.
        Args a({"--format=build-palette", "--shades", "16", "--translucency", "0", "--weights", "1,0,1000", "--reserve",
                "0-3,255", "PALETTE.DAT"});
        EngineCommand c;
        std::string error;
        ASSERT_TRUE(parse_engine_command(a.argc(), a.data(), &c, &error)) << error;
        EXPECT_EQ(c.options.shades, 16);
        EXPECT_EQ(c.options.translucency, 0);
        EXPECT_EQ(c.options.weights[0], 1);
        EXPECT_EQ(c.options.weights[1], 0);
        EXPECT_EQ(c.options.weights[2], 1000);
        EXPECT_TRUE(c.options.reserve_given);
        // The list 0-3,255 sets five flags, those of 0, 1, 2, 3 and 255, and the other 251 must
        // stay false.
        for (int i = 0; i < 256; ++i) EXPECT_EQ(c.options.reserved[i], i <= 3 || i == 255) << i;
        EXPECT_EQ(c.output, table_default_output(TableFormat::build_palette));
    }
    {
        // After "--" a word that starts with a dash is a name, so "-pal" becomes the palette and
        // "-table" the table to verify.
        Args a({"--verify", "--format", "doom-colormap", "--rules", "freedoom", "--", "-pal", "-table"});
        EngineCommand c;
        std::string error;
        ASSERT_TRUE(parse_engine_command(a.argc(), a.data(), &c, &error)) << error;
        EXPECT_EQ(c.action, EngineAction::verify);
        EXPECT_EQ(c.options.rules, TableRules::freedoom);
        EXPECT_EQ(c.palette, "-pal");
        EXPECT_EQ(c.table, "-table");
    }
}

// The expected texts are fragments looked for inside the message, so wording around them may
// change without touching the cases.
TEST(EngineOptions, EachMistakeIsNamed) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--format", "fog"}, "a build takes one name, PALETTE, not 0"},
        {{"--levels"}, "--levels: its value is missing"},
        {{"--report", "--format", "fog", "p"}, "--report takes two names, PALETTE and TABLE, not 1"},
        {{"--report", "--format", "fog", "--show", "p", "t"}, "--show writes or shows a table, which --report"},
        {{"--format", "fog", "--verify=1", "p"}, "--verify takes no value"},
        {{"--format", "fog", "-o", "", "p"}, "-o: its value is empty"},
        {{"--format", "doom-colormap", "--levels", "64", "p"}, "--levels applies to --format quake-colormap only"},
        {{"--format", "quake-colormap", "--levels", "257", "p"}, "\"257\" is not a whole number from 2 to 256"},
        {{"--format", "quake-colormap", "--fullbrights", "9999999", "p"}, "from 0 to 256"},
        {{"--format", "build-palette", "--weights", "1,2,3,4", "p"}, "--weights: \"1,2,3,4\""},
        {{"--format", "build-palette", "--weights", "1,,3", "p"}, "--weights: \"1,,3\""},
        {{"--format", "build-palette", "--reserve", "300", "p"}, "--reserve"},
        {{"--format", "fog", "--wad", "x.wad", "p"}, "--wad applies to --format doom-colormap only, not fog"},
        {{"--format", "fog", "--rules", "id", "p"}, "--rules: \"id\" is not a rule of fog"},
        {{"--preview", "a", "--preview", "b"}, "--preview: given twice"},
    };
    for (const auto& c : cases) {
        Args a(c.args);
        SCOPED_TRACE(c.error);
        EngineCommand command;
        // A marker set before the call: a refused command must leave the caller's palette name as
        // it was.
        command.palette = "untouched";
        std::string error;
        EXPECT_FALSE(parse_engine_command(a.argc(), a.data(), &command, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(command.palette, "untouched");
    }
}

TEST(TablePreview, EachEntryIsASquareOfItsColour) {
    EnginePalette palette;
    palette.count = 256;
    palette.bits = 6; /* shown as the DAC shows it */
    // The steps 3, 4 and 5 move the channels apart, so entry 1 is (3, 5, 7) and a swap of channels
    // would show. The mask keeps each value within 6 bits.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) palette.rgb[i][c] = std::uint8_t((i * (c + 3) + c) & 63);
    // The two row counts lie on either side of the change of scale: 3 rows make a picture of 1024
    // x 12 pixels, 70 rows one of 512 x 140.
    for (int rows : {3, 70}) {
        SCOPED_TRACE(rows);
        const TableLayout layout{std::size_t(rows) * 256 + 5, 5, rows}; /* a 5-byte header before the rows */
        std::vector<std::uint8_t> table(layout.file_size - 1);          /* its last entry missing */
        // i * 7 alone repeats every 256 bytes, which would make all rows alike. Adding i / 256
        // raises each row by one over the row before, so a wrong row is noticed.
        for (std::size_t i = 0; i < table.size(); ++i) table[i] = std::uint8_t(i * 7 + i / 256);
        const std::vector<std::uint8_t> png = table_preview_png(palette, layout, table.data(), table.size());
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
        // Set before the buffer is sized, because PNG_IMAGE_SIZE works from the format: three
        // bytes a pixel here.
        image.format = PNG_FORMAT_RGB;
        const int scale = preview_scale(rows);
        EXPECT_EQ(scale, rows <= 64 ? 4 : 2);
        ASSERT_EQ(image.width, png_uint_32(256 * scale));
        ASSERT_EQ(image.height, png_uint_32(rows * scale));
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
        for (std::size_t y = 0; y < image.height; ++y)
            for (std::size_t x = 0; x < image.width; ++x) {
                // Undoes the scaling. With 3 rows and a scale of 4, pixel x 9, y 5 is column 2 of
                // row 1, so its entry is at 5 + 256 + 2 = 263.
                const std::size_t at = layout.rows_offset + (y / scale) * 256 + x / scale;
                // The entry cut from the end of the table must be drawn as entry 0.
                const int entry = at < table.size() ? table[at] : 0;
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(rgb[(y * image.width + x) * 3 + c], palette_channel_8bit(palette, entry, c))
                        << "x " << x << " y " << y;
            }
    }
}

}  // namespace
