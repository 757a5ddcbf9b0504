/* demo.h - Quorvel, the relief-lighting demo.

   Each frame the slope of the height picture at a pixel, offset by the
   pixel's distance from the light (the mouse), picks a brightness level in a
   radial light map, and the shade table turns the pixel's colour and that
   level into the palette index drawn. */
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/mode13.h"

struct DemoState {
    std::uint8_t* shade_table;      /* ShadeTable, 256 x 256 */
    std::uint8_t* light_map;        /* LightMap, 256 x 256 */
    std::uint8_t* height_picture;   /* Surface of heights */
    std::uint16_t mouse_y;
    std::uint16_t mouse_x;
    std::uint16_t mouse_buttons;
};

extern DemoState demo_state;

/* The radial light map into `light` (65,536 bytes, row-major 256 x 256):
   entry (r, c) is 255 x (1 - d), truncated and at least 0, d the distance
   of (c, r) from (128, 128) in units of 128, formed in float and double as
   the original did.  Writes only `light`. */
void build_light_map_into(std::uint8_t* light);

/* build_light_map_into(demo_state.light_map). */
void build_light_map();

/* Reads the mouse into demo_state and draws the frame for it into
   toolkit_state.back_buffer (render_relief_rows over the demo's buffers). */
void render_relief_frame();

/* The demo's run.  "--help" or "--version" as the first argument prints
   that text on standard output and returns 0 before anything is loaded
   or shown; other arguments are ignored.  Otherwise loads the three files,
   lights the picture until the right button alone is down, prints the
   banner and returns 0; 1 after a message naming what was missing or
   unusable. */
int demo_main(int argc, char** argv);

/* Whether a shade table file of `size` bytes is read: the generator's
   65,535 (all but the last entry) or a whole 65,536-byte table, which fits
   the table's buffer as it did the original's. */
bool shade_table_file_size_accepted(std::int64_t size);

/* After `bytes_read` bytes of an accepted file went into the 65,536-byte
   `table`: with 65,535, the missing entry (colour 255, level 255) becomes
   level 254's; a whole table is left as read. */
void complete_shade_table(std::uint8_t* table, std::size_t bytes_read);

/* The rows a frame draws, 1..197: the vertical slope reads the row above
   and the row below, and the bottom two rows are left as they were. */
constexpr int relief_first_row = 1;
constexpr int relief_last_row = mode13_height - 3;

/* The relief's rule for one pixel: the light map entry (row << 8 | column)
   that lights pixel (x, y) of `height` (row stride 320; the pixels left,
   right, above and below it are read) with the light at (mouse_x,
   mouse_y).  The column is the horizontal slope h(x + 1) - h(x - 1) plus
   the light's offset mouse_x - x plus 128, the row the same downward; each
   is 255 when it falls outside 0..255.  The frame draws shade[colour << 8 |
   light[this]]. */
inline unsigned relief_light_index(const std::uint8_t* height, int x, int y, int mouse_x, int mouse_y) {
    const std::uint8_t* h = height + mode13_width * y + x;
    unsigned column = static_cast<unsigned>(h[1] - h[-1] + mouse_x - x + 128);
    unsigned row = static_cast<unsigned>(h[mode13_width] - h[-mode13_width] + mouse_y - y + 128);
    /* Negative ones wrap to huge, so they too become 255. */
    column = column > 255 ? 255 : column;
    row = row > 255 ? 255 : row;
    return row << 8 | column;
}

/* The frame's pixel work alone, over explicit buffers: rows 1..197 of
   `back` for the light at (mouse_x, mouse_y), each pixel by
   relief_light_index; other rows are left as they are.  Reads `height`
   and `colour` (Surfaces), `light` and `shade` (256 x 256 tables). */
void render_relief_rows(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                        const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                        std::uint8_t* back);
