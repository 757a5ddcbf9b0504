/* relief_frame_internal.h - the code paths of the relief frame.

   Every path writes the bytes of the plain per-pixel loop.  The slopes and
   the light's offset are added in 16-bit lanes; a mouse coordinate beyond
   1024 puts every index out of the table just as the coordinate itself
   does, so it is clamped there first and nothing overflows.  An index is
   then at most 255 as an unsigned number, else 255, which sends negative
   ones to 255 too.  The two table lookups stay scalar loads: gathers cost
   more than they save on the processors this runs on. */
#pragma once

#include <cstdint>

#include "demo/demo.h"
#include "toolkit/simd_path.h"
#include "toolkit/toolkit.h"

/* Mouse coordinates at or past this leave every index out of the table. */
constexpr int relief_mouse_limit = 1024;

/* One row's pixels x_begin..x_end - 1 of the frame render_relief_rows
   draws, into row y of `back`; nothing else is written.  Assumes
   relief_first_row <= y <= relief_last_row, x_begin and x_end multiples of
   relief_span_step with x_begin < x_end <= surface_width, and mouse_x,
   mouse_y at most relief_mouse_limit. */
constexpr int relief_span_step = 16;
void render_relief_span_portable(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                                 const std::uint8_t* shade, int mouse_x, int mouse_y, int y, int x_begin, int x_end,
                                 std::uint8_t* back);
void render_relief_span_sse2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, int mouse_x, int mouse_y, int y, int x_begin, int x_end,
                             std::uint8_t* back);
void render_relief_span_avx2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, int mouse_x, int mouse_y, int y, int x_begin, int x_end,
                             std::uint8_t* back);
/* The browser's (wasm SIMD; elsewhere the portable span). */
void render_relief_span_wasm(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, int mouse_x, int mouse_y, int y, int x_begin, int x_end,
                             std::uint8_t* back);
/* The span on the path render_relief_rows runs. */
void render_relief_span(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                        const std::uint8_t* shade, int mouse_x, int mouse_y, int y, int x_begin, int x_end,
                        std::uint8_t* back);

/* Every row of the frame, each a whole-row span. */
void render_relief_rows_portable(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                                 const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                                 std::uint8_t* back);
void render_relief_rows_sse2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                             std::uint8_t* back);
void render_relief_rows_avx2(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                             std::uint8_t* back);
/* The browser's: byte-lane inserts in place of SSE2's 16-bit pairs. */
void render_relief_rows_wasm(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                             std::uint8_t* back);

