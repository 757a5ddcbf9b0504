/* table_preview.cpp - a table's rows as an indexed picture. */
#include "generator/table_preview.h"

#include "generator/indexed_png.h"

// Draws a shade table as an indexed PNG: each table byte is copied unchanged into a square of
// pixels, and the picture goes to indexed_png with an 8-bit copy of the palette. preview_scale
// sets the square's side and so the picture's size: 64 rows give 1024 x 256 pixels, 65 rows give
// 512 x 130.
int preview_scale(int rows) { return rows <= 64 ? 4 : 2; }

std::vector<std::uint8_t> table_preview_png(const EnginePalette& palette, const TableLayout& layout,
                                            const std::uint8_t* table, std::size_t table_size) {
    const int scale = preview_scale(layout.rows);
    const int width = 256 * scale;
    // A layout without rows still gives a picture one row high, all index 0, so the height is
    // never 0.
    const int height = (layout.rows > 0 ? layout.rows : 1) * scale;
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height), 0);
    for (int row = 0; row < layout.rows; ++row)
        for (int column = 0; column < 256; ++column) {
            const std::size_t at = layout.rows_offset + std::size_t(row) * 256 + std::size_t(column);
            const std::uint8_t entry = at < table_size ? table[at] : 0;
            for (int dy = 0; dy < scale; ++dy) {
                std::uint8_t* line = pixels.data() + (std::size_t(row) * scale + dy) * std::size_t(width);
                for (int dx = 0; dx < scale; ++dx) line[column * scale + dx] = entry;
            }
        }
    std::uint8_t rgb[256 * 3] = {};
    for (int i = 0; i < palette.count && i < 256; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = palette_channel_8bit(palette, i, c);
    return indexed_png(width, height, pixels.data(), rgb, 256);
}
