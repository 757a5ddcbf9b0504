/* demo.h - Quorvel, the relief-lighting demo.

   Each frame the slope of the height picture at a pixel, offset by the
   pixel's distance from the light (the mouse), picks a brightness level in a
   radial light map, and the shade table turns the pixel's colour and that
   level into the palette index drawn. */
#pragma once

#include <cstddef>
#include <cstdint>

struct DemoState {
    std::uint8_t* shade_table;      /* ShadeTable, 256 x 256 */
    std::uint8_t* light_map;        /* LightMap, 256 x 256 */
    std::uint8_t* height_picture;   /* Surface of heights */
    std::uint16_t mouse_y;
    std::uint16_t mouse_x;
    std::uint16_t mouse_buttons;
};

extern DemoState demo_state;

void build_light_map();
void render_relief_frame();
int demo_main(int argc, char** argv);

/* Whether a shade table file of `size` bytes is read: the generator's
   65,535 (all but the last entry) or a whole 65,536-byte table, which fits
   the table's buffer as it did the original's. */
bool shade_table_file_size_accepted(std::int64_t size);

/* After `bytes_read` bytes of an accepted file went into the 65,536-byte
   `table`: with 65,535, the missing entry (colour 255, level 255) becomes
   level 254's; a whole table is left as read. */
void complete_shade_table(std::uint8_t* table, std::size_t bytes_read);

/* The frame's pixel work alone, over explicit buffers: rows 1..197 of
   `back` for the light at (mouse_x, mouse_y). */
void render_relief_rows(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                        const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                        std::uint8_t* back);
