/* engine_freedoom_test.cpp - Freedoom's COLORMAP is its PLAYPAL's under
   rules freedoom, byte for byte, in both of its WADs. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "generator/engine_table.h"
#include "generator/wad_file.h"
#include "test_support.h"

namespace {

/* A lump of a WAD by name, as harnex finds it; empty when there is none. */
std::vector<std::uint8_t> wad_lump(const std::vector<std::uint8_t>& wad, const char* name) {
    const std::uint8_t* lump = nullptr;
    std::size_t size = 0;
    std::string error;
    if (!find_wad_lump(wad.data(), wad.size(), name, &lump, &size, &error)) return {};
    return std::vector<std::uint8_t>(lump, lump + size);
}

/* The first of the roots (QUORVEL_FREEDOOM_ROOTS, colon-separated, each
   ending in /) under which both of Freedoom's WADs are, or empty. */
std::string freedoom_root() {
    const char* roots = std::getenv("QUORVEL_FREEDOOM_ROOTS");
    std::stringstream list(roots ? roots : "/");
    std::string root;
    while (std::getline(list, root, ':'))
        if (std::filesystem::exists(root + "usr/share/games/doom/freedoom1.wad") &&
            std::filesystem::exists(root + "usr/share/games/doom/freedoom2.wad"))
            return root;
    return "";
}

TEST(EngineFreedoom, ItsColormapIsItsPlaypalsUnderItsRules) {
    const std::string root = freedoom_root();
    if (root.empty())
        GTEST_SKIP() << "Freedoom's WADs are not here: install Debian's freedoom package (apt-get install "
                        "freedoom), or let the fetch_freedoom test download it, which needs the network";
    for (const char* name : {"freedoom1.wad", "freedoom2.wad"}) {
        const std::vector<std::uint8_t> wad = read_bytes(root + "usr/share/games/doom/" + name);
        const std::vector<std::uint8_t> playpal = wad_lump(wad, "PLAYPAL"), colormap = wad_lump(wad, "COLORMAP");
        ASSERT_GE(playpal.size(), 768u) << name;
        ASSERT_EQ(colormap.size(), 8704u) << name;
        EnginePalette palette;
        palette.count = 256;
        std::memcpy(palette.rgb, playpal.data(), 768);
        TableOptions options;
        options.format = TableFormat::doom_colormap;
        options.rules = TableRules::freedoom;
        std::vector<std::uint8_t> file;
        std::string error;
        ASSERT_TRUE(build_engine_table(palette, options, &file, &error)) << error;
        const TableComparison c = compare_tables(colormap, file.data(), file.size(), options, 1);
        EXPECT_EQ(c.differing, 0u) << name << ": first at row " << (c.first.empty() ? -1 : c.first[0].row)
                                   << ", column " << (c.first.empty() ? -1 : c.first[0].column);
        /* id's rule is not Freedoom's: a check that the comparison sees it. */
        options.rules = TableRules::standard;
        ASSERT_TRUE(build_engine_table(palette, options, &file, &error)) << error;
        EXPECT_GT(compare_tables(colormap, file.data(), file.size(), options, 0).differing, 0u) << name;
    }
}

}  // namespace
