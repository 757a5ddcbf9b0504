/* font.cpp - bitmap text, decimal numbers and the statistics overlay.

   The font is the picture "font.pcx", decoded into a 320-pixel-wide sheet
   of 6 x 6 cells, 53 to a cell row; code c lives in cell column c mod 53 of
   cell row c div 53.  Glyph pixels are copied as they are, 0 being
   transparent.  The text cursor counts cells of 6 pixels across and lines
   of 8 pixels down (a glyph and two blank rows).  The overlay draws three
   labelled lines: frames per second since the previous overlay, the
   polygons of this frame and their product.  Numbers that the plain
   decimal drawing would get wrong are mended: a negative value gets a minus
   sign, and a product too big for 32 bits is drawn as the nearest 32-bit
   value instead of a wrapped one. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "files/install_paths.h"
#include "platform/pc.h"
#include "toolkit/toolkit.h"

namespace {

constexpr const char* font_file = "font.pcx";

/* Used when the sheet cannot be allocated, so text simply draws nothing. */
std::uint8_t blank_sheet[surface_buffer_size];

}  // namespace

void font_init() {
    /* A second start-up would lose the first sheet; release it instead. */
    if (toolkit_state.font_sheet && toolkit_state.font_sheet != blank_sheet) std::free(toolkit_state.font_sheet);
    auto* sheet = static_cast<std::uint8_t*>(std::calloc(1, surface_buffer_size));
    if (!sheet) {
        std::fprintf(stderr, "font: out of memory for the font sheet; text will not show\n");
        std::memset(blank_sheet, 0, sizeof blank_sheet);
        sheet = blank_sheet;
    }
    toolkit_state.font_sheet = sheet;
    /* The current folder's font first, else the installed one. */
    const std::string path = find_data_file(font_file, "font");
    PcxLoadResult r = load_pcx(path.c_str(), sheet, surface_buffer_size, toolkit_state.palette);
    if (!r.opened)
        std::fprintf(stderr, "font: cannot open %s: %s; text will not show\n", path.c_str(), std::strerror(r.error));
    upload_palette(toolkit_state.palette);
    toolkit_state.cursor_column = 0;
    toolkit_state.cursor_row = 0;
    toolkit_state.font_columns = screen_width / glyph_width;
    toolkit_state.font_rows = screen_height / glyph_height;
    toolkit_state.stats_clock = 0;
    toolkit_state.stats_prev_clock = 0;
}

void text_goto(std::int32_t column, std::int32_t row) {
    toolkit_state.cursor_column = column;
    toolkit_state.cursor_row = row;
}

void draw_glyph(std::int32_t code, std::uint8_t* surface) {
    const std::int32_t columns = toolkit_state.font_columns;
    const std::uint8_t* source = toolkit_state.font_sheet + screen_width * glyph_height * (code / columns) +
                                 glyph_width * (code % columns);
    std::uint8_t* target = surface + screen_width * (glyph_height + 2) * toolkit_state.cursor_row +
                           glyph_width * toolkit_state.cursor_column;
    for (std::int32_t y = 0; y < glyph_height; ++y) {
        for (std::int32_t x = 0; x < glyph_width; ++x)
            if (source[x] != 0) target[x] = source[x];
        source += screen_width;
        target += screen_width;
    }
    ++toolkit_state.cursor_column;
}

void draw_number(std::int32_t value, std::uint8_t* surface) {
    /* 64 bits, so the magnitude of INT32_MIN and the power above
       2,147,483,647 both fit. */
    std::int64_t rest = value;
    if (rest < 0) {
        draw_glyph('-', surface);
        rest = -rest;
    }
    std::int64_t power = 1;
    while (power * 10 <= rest) power *= 10;
    for (; power > 0; power /= 10) {
        std::int64_t digit = rest / power;
        rest %= power;
        draw_glyph(static_cast<std::int32_t>('0' + digit), surface);
    }
}

void draw_text(const char* text, std::uint8_t* surface) {
    std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length; ++i) draw_glyph(static_cast<unsigned char>(text[i]), surface);
}

std::int32_t stats_frame_rate(std::int32_t ticks) {
    /* The 0.001 keeps two overlays within one tick finite, at 100,000. */
    double rate = 100.0 / (static_cast<double>(ticks) + 0.001);
    return static_cast<std::int32_t>(rate);
}

std::int32_t stats_per_second(std::int32_t frames, std::int32_t polygons) {
    std::int64_t product = static_cast<std::int64_t>(frames) * polygons;
    if (product > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (product < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(product);
}

void draw_stats(std::int32_t polygons, std::uint8_t* surface) {
    toolkit_state.stats_clock = pc_clock();
    text_goto(1, 1);
    draw_text("Frame Counter         : ", surface);
    /* Unsigned subtraction: a clock that wrapped gives a small difference,
       not undefined behaviour. */
    auto ticks = static_cast<std::int32_t>(static_cast<std::uint32_t>(toolkit_state.stats_clock) -
                                           static_cast<std::uint32_t>(toolkit_state.stats_prev_clock));
    std::int32_t frames = stats_frame_rate(ticks);
    draw_number(frames, surface);
    toolkit_state.stats_prev_clock = toolkit_state.stats_clock;
    text_goto(1, 2);
    draw_text("Polys Drawn Per Frame : ", surface);
    draw_number(polygons, surface);
    text_goto(1, 3);
    draw_text("Polys Per Second      : ", surface);
    draw_number(stats_per_second(frames, polygons), surface);
}
