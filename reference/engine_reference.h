/* engine_reference.h - the engines' shade tables as their rules read, one
   plain loop per rule.  Baseline and check (as reference.h means them):
   the benchmark times it beside build_engine_table, and the tests hold
   that to it byte for byte.  Written from the rules' formulas alone, with
   no precomputation: every search is the full scan in index order,
   keeping an entry only when strictly nearer. */
#pragma once

#include <cstdint>
#include <vector>

#include "generator/engine_table.h"

/* The whole file build_engine_table writes for doom-colormap,
   quake-colormap and build-palette under `options`, which must be valid
   (table_problem() empty); empty for fog, which is make_shade_table's. */
std::vector<std::uint8_t> engine_table_reference(const EnginePalette& palette, const TableOptions& options);
