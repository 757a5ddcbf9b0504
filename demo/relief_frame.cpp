/* relief_frame.cpp - one frame of the lit relief, on the chosen code path.

   Per pixel: the height picture's slopes plus the light's offset pick a
   level in the light map (relief_light_index), and the shade table turns
   the pixel's colour and that level into the index drawn.  The work is
   integer only and allocates nothing; render_relief_rows runs the fastest
   code path the processor has (relief_frame_internal.h), each giving the
   bytes of the portable loop. */
#include <atomic>

#include "demo/demo.h"
#include "demo/relief_frame_internal.h"
#include "mouse/mouse.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

std::atomic<SimdPath> selected_path{fastest_simd_path()};

}  // namespace

bool relief_select_path(SimdPath path) {
    if (!simd_path_available(path)) return false;
    selected_path.store(path);
    return true;
}

SimdPath relief_selected_path() { return selected_path.load(); }

void render_relief_rows(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                        const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y,
                        std::uint8_t* back) {
    switch (selected_path.load(std::memory_order_relaxed)) {
    case SimdPath::avx2: render_relief_rows_avx2(height, colour, light, shade, mouse_x, mouse_y, back); break;
    case SimdPath::sse2: render_relief_rows_sse2(height, colour, light, shade, mouse_x, mouse_y, back); break;
    case SimdPath::wasm: render_relief_rows_wasm(height, colour, light, shade, mouse_x, mouse_y, back); break;
    case SimdPath::portable:
        render_relief_rows_portable(height, colour, light, shade, mouse_x, mouse_y, back);
        break;
    }
}

void render_relief_span(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                        const std::uint8_t* shade, int mouse_x, int mouse_y, int y, int x_begin, int x_end,
                        std::uint8_t* back) {
    switch (selected_path.load(std::memory_order_relaxed)) {
    case SimdPath::avx2:
        render_relief_span_avx2(height, colour, light, shade, mouse_x, mouse_y, y, x_begin, x_end, back);
        break;
    case SimdPath::wasm:
        render_relief_span_wasm(height, colour, light, shade, mouse_x, mouse_y, y, x_begin, x_end, back);
        break;
    case SimdPath::sse2:
        render_relief_span_sse2(height, colour, light, shade, mouse_x, mouse_y, y, x_begin, x_end, back);
        break;
    case SimdPath::portable:
        render_relief_span_portable(height, colour, light, shade, mouse_x, mouse_y, y, x_begin, x_end, back);
        break;
    }
}

void render_relief_frame() {
    mouse_read(&demo_state.mouse_x, &demo_state.mouse_y, &demo_state.mouse_buttons);
    if (demo_state.relief_prepared)
        render_relief_rows_prepared(*demo_state.relief_prepared, demo_state.height_picture,
                                    toolkit_state.draw_surface, demo_state.light_map, demo_state.shade_table,
                                    demo_state.mouse_x, demo_state.mouse_y, toolkit_state.back_buffer);
    else
        render_relief_rows(demo_state.height_picture, toolkit_state.draw_surface, demo_state.light_map,
                           demo_state.shade_table, demo_state.mouse_x, demo_state.mouse_y, toolkit_state.back_buffer);
}

void prepare_relief_frame() {
    /* One set of pictures at a time, as the demo has. */
    static ReliefPrepared prepared;
    prepare_relief(demo_state.height_picture, toolkit_state.draw_surface, demo_state.light_map,
                   demo_state.shade_table, &prepared);
    demo_state.relief_prepared = &prepared;
}
