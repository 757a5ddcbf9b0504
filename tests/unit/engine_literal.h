/* engine_literal.h - the engines' shade tables as their rules read, one
   plain loop per rule, for the tests to hold the generator to.  Written
   from the rules' formulas alone: every search is the full scan in index
   order, keeping an entry only when strictly nearer. */
#pragma once

#include <cstdint>
#include <vector>

#include "generator/engine_table.h"

/* The whole file build_engine_table writes for doom-colormap,
   quake-colormap and build-palette under `options`, which must be valid. */
std::vector<std::uint8_t> literal_engine_table(const EnginePalette& palette, const TableOptions& options);

/* Palettes the tests run every rule on, each with a name for messages. */
struct NamedPalette {
    const char* name;
    EnginePalette palette;
};
std::vector<NamedPalette> test_palettes();
