/* relief_dark.cpp - the relief frame without the work in the dark.

   Most of a frame usually reads only light map entries of one value (0 in
   the demo's map, outside its circle): there the pixel is its colour's
   shade at that level whatever its slope, a byte known before the frame.
   Per frame and per row, the row's slope bounds and the light's
   position give the interval of offsets each pixel may have; where none
   of the entries those offsets reach, after the clamp to 255, differs from
   the dark level, the pixels are copied from the dark frame, and the rest
   is rendered as render_relief_rows renders it. */
#include <algorithm>
#include <cstring>

#include "demo/demo.h"
#include "demo/relief_frame_internal.h"
#include "toolkit/toolkit.h"

namespace {

/* Columns first..last (none when first > last). */
struct Columns {
    int first, last;
};

constexpr Columns no_columns{256, -1};

Columns joined(Columns a, Columns b) { return {std::min(a.first, b.first), std::max(a.last, b.last)}; }

int floor_log2(unsigned n) { return 31 - __builtin_clz(n); }

/* The light map rows first..last, 0 <= first <= last <= 255: the columns
   holding anything but the dark level, as two overlapping runs. */
Columns bright_columns_of_rows(const ReliefPrepared& p, int first, int last) {
    const int k = floor_log2(static_cast<unsigned>(last - first + 1));
    const int second = last - (1 << k) + 1;
    return joined({p.bright_first[k][first], p.bright_last[k][first]},
                  {p.bright_first[k][second], p.bright_last[k][second]});
}

/* The bright columns of every row a vertical offset in v_least..v_most
   reaches: those in the table, and row 255 when any falls outside it. */
Columns bright_columns_reached(const ReliefPrepared& p, int v_least, int v_most) {
    Columns c = no_columns;
    const int first = std::max(v_least, 0), last = std::min(v_most, 255);
    if (first <= last) c = bright_columns_of_rows(p, first, last);
    if (v_least < 0 || v_most > 255) c = joined(c, {p.bright_first[0][255], p.bright_last[0][255]});
    return c;
}

/* Pixels x_begin..x_end - 1, whole steps of relief_span_step. */
struct Span {
    int begin, end;
};

/* The pixels of row y that may read a bright entry, rounded out to whole
   steps; empty when all are dark.  Pixel x's horizontal offset lies in
   [least - x, most - x]; its in-table part meets the bright columns
   [a, c] exactly when least - c <= x <= most - a, and when column 255 is
   bright, so does any part off the table: x > least or x <= most - 256. */
Span bright_span(const ReliefPrepared& p, int y, int mouse_x, int mouse_y) {
    const Columns bright = bright_columns_reached(p, p.slope_y_least[y] + mouse_y - y + 128,
                                                  p.slope_y_most[y] + mouse_y - y + 128);
    if (bright.first > bright.last) return {0, 0};
    const int least = p.slope_x_least[y] + mouse_x + 128, most = p.slope_x_most[y] + mouse_x + 128;
    int lo = surface_width, hi = -1;
    auto include = [&](int from, int to) {
        from = std::max(from, 0), to = std::min(to, surface_width - 1);
        if (from > to) return;
        lo = std::min(lo, from), hi = std::max(hi, to);
    };
    include(least - bright.last, most - bright.first);
    if (bright.last == 255) {
        include(0, most - 256);
        include(least + 1, surface_width - 1);
    }
    if (lo > hi) return {0, 0};
    return {lo / relief_span_step * relief_span_step, (hi / relief_span_step + 1) * relief_span_step};
}

}  // namespace

void prepare_relief(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                    const std::uint8_t* shade, ReliefPrepared* prepared) {
    ReliefPrepared& p = *prepared;
    p.dark_level = light[255 << 8 | 255];
    for (std::size_t i = 0; i < surface_pixels; ++i) p.dark_frame[i] = shade[colour[i] << 8 | p.dark_level];

    std::memset(p.slope_x_least, 0, sizeof p.slope_x_least);
    std::memset(p.slope_x_most, 0, sizeof p.slope_x_most);
    std::memset(p.slope_y_least, 0, sizeof p.slope_y_least);
    std::memset(p.slope_y_most, 0, sizeof p.slope_y_most);
    for (int y = relief_first_row; y <= relief_last_row; ++y) {
        int x_least = 255, x_most = -255, y_least = 255, y_most = -255;
        for (int x = 0; x < surface_width; ++x) {
            const std::uint8_t* h = height + surface_width * y + x;
            const int slope_x = h[1] - h[-1], slope_y = h[surface_width] - h[-surface_width];
            x_least = std::min(x_least, slope_x), x_most = std::max(x_most, slope_x);
            y_least = std::min(y_least, slope_y), y_most = std::max(y_most, slope_y);
        }
        p.slope_x_least[y] = static_cast<std::int16_t>(x_least);
        p.slope_x_most[y] = static_cast<std::int16_t>(x_most);
        p.slope_y_least[y] = static_cast<std::int16_t>(y_least);
        p.slope_y_most[y] = static_cast<std::int16_t>(y_most);
    }

    for (int r = 0; r < 256; ++r) {
        Columns c = no_columns;
        for (int column = 0; column < 256; ++column)
            if (light[r << 8 | column] != p.dark_level) c = joined(c, {column, column});
        p.bright_first[0][r] = static_cast<std::int16_t>(c.first);
        p.bright_last[0][r] = static_cast<std::int16_t>(c.last);
    }
    for (int k = 1; k < ReliefPrepared::run_levels; ++k)
        for (int r = 0; r < 256; ++r) {
            Columns c = no_columns;
            const int half = 1 << (k - 1);
            if (r + 2 * half <= 256)
                c = joined({p.bright_first[k - 1][r], p.bright_last[k - 1][r]},
                           {p.bright_first[k - 1][r + half], p.bright_last[k - 1][r + half]});
            p.bright_first[k][r] = static_cast<std::int16_t>(c.first);
            p.bright_last[k][r] = static_cast<std::int16_t>(c.last);
        }
}

void render_relief_rows_prepared(const ReliefPrepared& prepared, const std::uint8_t* height,
                                 const std::uint8_t* colour, const std::uint8_t* light, const std::uint8_t* shade,
                                 std::uint16_t mouse_x, std::uint16_t mouse_y, std::uint8_t* back) {
    /* Past the limit every offset is off the table, as at the limit. */
    const int mx = std::min<int>(mouse_x, relief_mouse_limit), my = std::min<int>(mouse_y, relief_mouse_limit);
    for (int y = relief_first_row; y <= relief_last_row; ++y) {
        std::uint8_t* out = back + surface_width * y;
        const std::uint8_t* dark = prepared.dark_frame + surface_width * y;
        const Span lit = bright_span(prepared, y, mx, my);
        if (lit.begin >= lit.end) {
            std::memcpy(out, dark, surface_width);
            continue;
        }
        std::memcpy(out, dark, static_cast<std::size_t>(lit.begin));
        render_relief_span(height, colour, light, shade, mx, my, y, lit.begin, lit.end, back);
        std::memcpy(out + lit.end, dark + lit.end, static_cast<std::size_t>(surface_width - lit.end));
    }
}
