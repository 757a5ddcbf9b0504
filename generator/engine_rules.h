/* engine_rules.h - what the formats' rules share inside the generator.

   Each format has a file of its own (engine_rules_fog.cpp,
   engine_rules_doom.cpp, engine_rules_quake.cpp, engine_rules_build.cpp)
   with two operations: the whole table, and the colour one light-row entry
   aims for.  engine_table.cpp checks the palette and options first, so these
   assume table_problem() is empty and `out` holds table_layout()'s
   file_size bytes. */
#pragma once

#include <cstdint>

#include "generator/engine_table.h"
#include "toolkit/nearest_integer.h"

/* The palette's channels at 8 and at 6 bits (palette_channel_8bit,
   palette_channel_6bit), entries past the count zero. */
void engine_palette_8bit(const EnginePalette& palette, std::uint8_t out[256][3]);
void engine_palette_6bit(const EnginePalette& palette, std::uint8_t out[256][3]);

/* The reserved entries under `options` (table_entry_reserved) as flags,
   and the candidates of a search: not reserved, and below `entries`. */
void engine_reserved(const TableOptions& options, bool reserved[256]);
void engine_candidates(const TableOptions& options, int entries, bool candidate[256]);

/* The format's table into `out`. */
void build_fog_rules(const EnginePalette& palette, const TableOptions& options, std::uint8_t* out);
void build_doom_rules(const EnginePalette& palette, const TableOptions& options, std::uint8_t* out);
void build_quake_rules(const EnginePalette& palette, const TableOptions& options, std::uint8_t* out);
void build_build_rules(const EnginePalette& palette, const TableOptions& options, std::uint8_t* out);

/* table_entry_target without the check of the palette and options, for
   callers that have made it once (false outside the light rows). */
bool engine_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column,
                         double target_rgb[3]);

/* table_entry_target for the format, with `row` and `column` inside the
   layout's light rows. */
bool fog_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column, double rgb[3]);
bool doom_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column, double rgb[3]);
bool quake_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column, double rgb[3]);
bool build_entry_target(const EnginePalette& palette, const TableOptions& options, int row, int column, double rgb[3]);
