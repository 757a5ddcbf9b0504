/* demo.h - Quorvel, the relief-lighting demo.

   Each frame the slope of the height picture at a pixel, offset by the
   pixel's distance from the light (the mouse), picks a brightness level in a
   radial light map, and the shade table turns the pixel's colour and that
   level into the palette index drawn. */
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/mode13.h"

struct ReliefPrepared;

struct DemoState {
    std::uint8_t* shade_table;      /* ShadeTable, 256 x 256 */
    std::uint8_t* light_map;        /* LightMap, 256 x 256 */
    std::uint8_t* height_picture;   /* Surface of heights */
    std::uint16_t mouse_y;
    std::uint16_t mouse_x;
    std::uint16_t mouse_buttons;
    /* What prepare_relief_frame found in the buffers above, or null: the
       frame is then drawn without skipping the dark. */
    const ReliefPrepared* relief_prepared;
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
   toolkit_state.back_buffer: render_relief_rows over the demo's buffers,
   or render_relief_rows_prepared when demo_state.relief_prepared is set. */
void render_relief_frame();

/* Prepares the demo's frames once its three files are loaded and the light
   map is built: prepare_relief over demo_state's buffers and
   toolkit_state.draw_surface into a record of this module's, which
   demo_state.relief_prepared then points to.  Call it again whenever one
   of those buffers changes. */
void prepare_relief_frame();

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

/* What stays the same from frame to frame for one set of pictures and
   tables, so that a frame draws only the pixels the light can reach.

   A pixel is dark when every light map entry its slopes and the light can
   make it read, clamped ones included, holds dark_level; it is then
   dark_frame's byte.  The bounds of the slopes over each row and, for
   each run of light map rows, the columns holding anything other
   than dark_level tell, per frame, which pixels are certainly dark. */
struct ReliefPrepared {
    static constexpr int run_levels = 9;   /* runs of 1, 2, 4, .. 256 light map rows */
    /* The light map's corner: what a pixel reads whose offsets are off the
       table both ways, as most pixels far from the light are. */
    std::uint8_t dark_level;
    /* shade[colour << 8 | dark_level] for every pixel. */
    std::uint8_t dark_frame[mode13_pixels];
    /* Over the pixels of row y: the least and greatest horizontal
       (slope_x) and vertical (slope_y) slopes.  Finer bands cost more to
       judge each frame than their dark saves on the demo's pictures. */
    std::int16_t slope_x_least[mode13_height], slope_x_most[mode13_height];
    std::int16_t slope_y_least[mode13_height], slope_y_most[mode13_height];
    /* For light map rows r .. r + 2^k - 1: the first and last column whose
       entry is not dark_level, first > last when there is none. */
    std::int16_t bright_first[run_levels][256], bright_last[run_levels][256];
};

/* Fills `prepared` for these buffers (as render_relief_rows reads them).
   Reads all four; writes only `prepared`. */
void prepare_relief(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                    const std::uint8_t* shade, ReliefPrepared* prepared);

/* The frame render_relief_rows draws, byte for byte, for any light
   position, given `prepared` made by prepare_relief from these buffers as
   they are now: it renders only the spans of each row the light can reach
   and copies the rest from prepared.dark_frame.  Writes rows 1..197 of
   `back` only. */
void render_relief_rows_prepared(const ReliefPrepared& prepared, const std::uint8_t* height,
                                 const std::uint8_t* colour, const std::uint8_t* light, const std::uint8_t* shade,
                                 std::uint16_t mouse_x, std::uint16_t mouse_y, std::uint8_t* back);
