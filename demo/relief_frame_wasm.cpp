/* relief_frame_wasm.cpp - the page's relief frame with WebAssembly SIMD.

   The SSE2 path's steps (relief_frame_internal.h has the clamping rules)
   in what wasm SIMD does in one instruction: bytes widened as they load,
   an unsigned 16-bit minimum for the clamp.  The table lookups are what
   cost: each pixel's two table addresses are made in vector lanes first,
   and the sixteen results of a turn go into their byte lanes one by one,
   where SSE2 can only insert 16-bit pairs.  Whole rows and the lit spans
   of a frame that skips the dark are made of the same steps. */
#include <algorithm>

#include "demo/relief_frame_internal.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

namespace {

inline v128_t widen(const std::uint8_t* bytes) { return wasm_u16x8_load8x8(bytes); }

/* Per pixel one 64-bit word: the address of its light map entry in the
   low half, that of its shade table row in the high half.  A WebAssembly
   load adds no register to its address, so an address made here saves an
   add at each lookup, and one load fetches both.  `bases` holds the two
   tables' addresses, twice. */
v128_t table_bases(const std::uint8_t* light, const std::uint8_t* shade) {
    const auto address = [](const std::uint8_t* table) {
        return static_cast<int>(reinterpret_cast<std::uintptr_t>(table));
    };
    return wasm_i32x4_make(address(light), address(shade), address(light), address(shade));
}

/* The words of pixels x..x + 7 of the row whose heights are `h` and
   colours `c`, into words[0..7]; `u_offset` is each pixel's light column
   offset (mx + 128 - its x), `v_offset` the row's (my - y + 128). */
inline void eight_words(const std::uint8_t* h, const std::uint8_t* c, int x, v128_t u_offset, v128_t v_offset,
                        v128_t bases, std::uint64_t* words) {
    const v128_t limit = wasm_u16x8_splat(255);
    v128_t u = wasm_i16x8_add(wasm_i16x8_sub(widen(h + x + 1), widen(h + x - 1)), u_offset);
    v128_t v = wasm_i16x8_add(wasm_i16x8_sub(widen(h + x + surface_width), widen(h + x - surface_width)), v_offset);
    v128_t light_index = wasm_v128_or(wasm_i16x8_shl(wasm_u16x8_min(v, limit), 8), wasm_u16x8_min(u, limit));
    v128_t shade_row = wasm_i16x8_shl(widen(c + x), 8);
    v128_t first = wasm_i16x8_shuffle(light_index, shade_row, 0, 8, 1, 9, 2, 10, 3, 11);
    v128_t last = wasm_i16x8_shuffle(light_index, shade_row, 4, 12, 5, 13, 6, 14, 7, 15);
    wasm_v128_store(words, wasm_i32x4_add(wasm_u32x4_extend_low_u16x8(first), bases));
    wasm_v128_store(words + 2, wasm_i32x4_add(wasm_u32x4_extend_high_u16x8(first), bases));
    wasm_v128_store(words + 4, wasm_i32x4_add(wasm_u32x4_extend_low_u16x8(last), bases));
    wasm_v128_store(words + 6, wasm_i32x4_add(wasm_u32x4_extend_high_u16x8(last), bases));
}

/* The sixteen pixels whose words are w[0..15], into out[0..15]. */
inline void sixteen_pixels(const std::uint64_t* w, std::uint8_t* out) {
    auto pixel = [&](int k) {
        const std::uintptr_t light_at = static_cast<std::uint32_t>(w[k]);
        const std::uintptr_t shade_row_at = static_cast<std::uint32_t>(w[k] >> 32);
        return *reinterpret_cast<const std::uint8_t*>(shade_row_at + *reinterpret_cast<const std::uint8_t*>(light_at));
    };
    /* Four registers each take every fourth result, so the inserts do not
       wait on one another; joined, they are the sixteen. */
    v128_t a = wasm_i8x16_splat(0), b = a, d = a, e = a;
    a = wasm_u8x16_replace_lane(a, 0, pixel(0)), b = wasm_u8x16_replace_lane(b, 1, pixel(1));
    d = wasm_u8x16_replace_lane(d, 2, pixel(2)), e = wasm_u8x16_replace_lane(e, 3, pixel(3));
    a = wasm_u8x16_replace_lane(a, 4, pixel(4)), b = wasm_u8x16_replace_lane(b, 5, pixel(5));
    d = wasm_u8x16_replace_lane(d, 6, pixel(6)), e = wasm_u8x16_replace_lane(e, 7, pixel(7));
    a = wasm_u8x16_replace_lane(a, 8, pixel(8)), b = wasm_u8x16_replace_lane(b, 9, pixel(9));
    d = wasm_u8x16_replace_lane(d, 10, pixel(10)), e = wasm_u8x16_replace_lane(e, 11, pixel(11));
    a = wasm_u8x16_replace_lane(a, 12, pixel(12)), b = wasm_u8x16_replace_lane(b, 13, pixel(13));
    d = wasm_u8x16_replace_lane(d, 14, pixel(14)), e = wasm_u8x16_replace_lane(e, 15, pixel(15));
    wasm_v128_store(out, wasm_v128_or(wasm_v128_or(a, b), wasm_v128_or(d, e)));
}

/* Each lane's pixel within its eight: the light's column offset falls by
   one a pixel. */
inline v128_t lanes() { return wasm_i16x8_make(0, 1, 2, 3, 4, 5, 6, 7); }

}  // namespace

void render_relief_span_wasm(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, int mx, int my, int y, int x_begin, int x_end,
                             std::uint8_t* back) {
    const v128_t bases = table_bases(light, shade);
    const std::uint8_t* h = height + surface_width * y;
    const std::uint8_t* c = colour + surface_width * y;
    const v128_t v_offset = wasm_i16x8_splat(static_cast<short>(my - y + 128));
    alignas(16) std::uint64_t lookup[surface_width];
    for (int x = x_begin; x < x_end; x += 8)
        eight_words(h, c, x, wasm_i16x8_sub(wasm_i16x8_splat(static_cast<short>(mx + 128 - x)), lanes()), v_offset,
                    bases, lookup + x);
    std::uint8_t* out = back + surface_width * y;
    for (int x = x_begin; x < x_end; x += 16) sixteen_pixels(lookup + x, out + x);
}

void render_relief_rows_wasm(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                             std::uint8_t* back) {
    const int mx = std::min<int>(mouse_x, relief_mouse_limit), my = std::min<int>(mouse_y, relief_mouse_limit);
    const v128_t bases = table_bases(light, shade);
    alignas(16) std::uint64_t lookup[surface_width];
    /* The light's column offset of each pixel, the same on every row. */
    alignas(16) std::int16_t u_offsets[surface_width];
    for (int x = 0; x < surface_width; x += 8)
        wasm_v128_store(u_offsets + x, wasm_i16x8_sub(wasm_i16x8_splat(static_cast<short>(mx + 128 - x)), lanes()));
    for (int y = relief_first_row; y <= relief_last_row; ++y) {
        const std::uint8_t* h = height + surface_width * y;
        const std::uint8_t* c = colour + surface_width * y;
        const v128_t v_offset = wasm_i16x8_splat(static_cast<short>(my - y + 128));
        /* Sixteen pixels a turn: the loop's own steps, WebAssembly's
           interrupt check among them, come half as often. */
        for (int x = 0; x < surface_width; x += 16) {
            eight_words(h, c, x, wasm_v128_load(u_offsets + x), v_offset, bases, lookup + x);
            eight_words(h, c, x + 8, wasm_v128_load(u_offsets + x + 8), v_offset, bases, lookup + x + 8);
        }
        std::uint8_t* out = back + surface_width * y;
        /* A pointer stepped through the row, so that each pixel's word is
           at a constant offset from it. */
        const std::uint64_t* w = lookup;
        for (int x = 0; x < surface_width; x += 16, w += 16) sixteen_pixels(w, out + x);
    }
}

#else

void render_relief_span_wasm(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, int mx, int my, int y, int x_begin, int x_end,
                             std::uint8_t* back) {
    render_relief_span_portable(height, colour, light, shade, mx, my, y, x_begin, x_end, back);
}

void render_relief_rows_wasm(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                             const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                             std::uint8_t* back) {
    render_relief_rows_portable(height, colour, light, shade, mouse_x, mouse_y, back);
}

#endif
