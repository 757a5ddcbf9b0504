/* table_preview.h - a picture of a shade table, to see what an engine
   will draw with it.

   Each light row of the table is a row of the picture, in file order (the
   order the engine indexes them), each entry a square of `scale` x
   `scale` pixels of the palette colour it names, never blended.  Pure. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generator/engine_table.h"

/* The square an entry becomes: 4 x 4 for tables of up to 64 rows (an
   engine's light rows), 2 x 2 for taller ones (the demo's 256). */
int preview_scale(int rows);

/* The indexed PNG (indexed_png.h) of the `layout.rows` rows of 256 at
   `layout.rows_offset` in the `table_size` bytes at `table`, scaled by
   preview_scale, with `palette`'s colours at 8 bits as its PLTE (256
   entries, black past palette.count).  An entry past the file's end (the
   demo's table lacks its last byte) is shown as index 0. */
std::vector<std::uint8_t> table_preview_png(const EnginePalette& palette, const TableLayout& layout,
                                            const std::uint8_t* table, std::size_t table_size);
