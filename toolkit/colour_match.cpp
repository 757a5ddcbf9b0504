/* colour_match.cpp - nearest palette colours, blend tables and fog tables.

   Every match returns the index of the exhaustive scan: single-precision
   component differences, squares summed in double, the double root rounded
   to single, and a strict less-than from 256,000 so the lowest index wins a
   tie of rounded distances.  The search itself is the fast one of
   colour_match_internal.h on the code path chosen at start-up; blend table
   rows are shared out among threads while the calling thread plots the
   progress marks in row order.

   This is a library of its own beside the toolkit: a program may link the
   plain scans of reference/colour_match_literal.cpp in its place, for
   whole-run comparisons. */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <cstring>

#include "platform/pc.h"
#include "toolkit/chunk_runner.h"
#include "toolkit/colour_match_internal.h"
#include "toolkit/testing.h"
#include "toolkit/thread_pool.h"
#include "toolkit/toolkit.h"

namespace {

std::atomic<SimdPath> selected_path{fastest_simd_path()};
std::atomic<int> requested_threads{0};

using FlatSearch = std::uint8_t (*)(const FlatPalette&, float, float, float);
using BlockedSearch = std::uint8_t (*)(const BlockedPalette&, float, float, float, int);

FlatSearch flat_search(SimdPath path) {
    switch (path) {
    case SimdPath::sse2:
    case SimdPath::wasm: return nearest_flat_sse2;   /* its SSE2 code is the browser's wasm SIMD */
    case SimdPath::avx2: return nearest_flat_avx2;
    case SimdPath::portable: break;
    }
    return nearest_flat_portable;
}

BlockedSearch blocked_search(SimdPath path) {
    switch (path) {
    case SimdPath::sse2:
    case SimdPath::wasm: return nearest_blocked_sse2;
    case SimdPath::avx2: return nearest_blocked_avx2;
    case SimdPath::portable: break;
    }
    return nearest_blocked_portable;
}

/* The progress mark of row i on screen row 100: colour i at column
   (i + 40) mod 256, then three pixels of colour 0. */
constexpr int progress_row = 100;

void plot_progress_mark(int i) {
    std::uint8_t* row = screen + progress_row * surface_width;
    int x = (i + 40) % 256;
    row[x] = static_cast<std::uint8_t>(i);
    row[x + 1] = 0;
    row[x + 2] = 0;
    row[x + 3] = 0;
    pc_display_memory_written();
}

/* What the threads of one make_blend_table share. */
struct BlendJob {
    double target[3];
    std::uint8_t* out;
    const std::uint8_t (*starts)[3];
    const BlockedPalette* search;
    BlockedSearch find;
    int step_stride;                  /* 1: every step; 2: the even steps only */
    std::atomic<bool> group_done[256] = {};
};

/* Rows go in groups; within a group the steps of its rows alternate, so
   that the processor can overlap their searches, each of which waits on
   the one before in its own row. */
constexpr int rows_per_group = 4;
constexpr int row_groups = 256 / rows_per_group;

/* Each searched step's answer is the next one's hint, as the blended
   colour moves only a little from step to step.  Step 0 starts from the
   row's own entry, which is its answer whenever the two palettes agree.
   Skipping steps keeps every answer exact: a hint only bounds the search
   by its own exact distance to the colour being searched, and some entry
   lies at that distance whichever entry the hint is, so any hint gives a
   true bound (only a looser one the farther it is). */
void blend_rows(const BlendJob& job, int group) {
    float start[rows_per_group][3];
    int hint[rows_per_group];
    for (int n = 0; n < rows_per_group; ++n) {
        int i = group * rows_per_group + n;
        for (int c = 0; c < 3; ++c) start[n][c] = job.starts[i][c];
        hint[n] = i;
    }
    std::uint8_t* out = job.out + group * rows_per_group * 256;
    for (int s = 0; s < 256; s += job.step_stride) {
        for (int n = 0; n < rows_per_group; ++n) {
            float sr = start[n][0], sg = start[n][1], sb = start[n][2];
            float r = static_cast<float>(sr + (job.target[0] - sr) * s * 0.00390625);
            float g = static_cast<float>(sg + (job.target[1] - sg) * s * 0.00390625);
            float b = static_cast<float>(sb + (job.target[2] - sb) * s * 0.00390625);
            hint[n] = out[n * 256 + s] = job.find(*job.search, r, g, b, hint[n]);
        }
    }
}

int threads_to_use() {
    int n = requested_threads.load(std::memory_order_relaxed);
    if (n <= 0) n = thread_pool_size();
    if (n < 1) n = 1;
    return n > 256 ? 256 : n;
}

/* Orders entries along one component, then by index, so the grouping is
   the same on every run. */
struct ByComponent {
    const std::uint8_t (*palette)[3];
    int component;
    bool operator()(std::uint8_t a, std::uint8_t b) const {
        int va = palette[a][component], vb = palette[b][component];
        return va != vb ? va < vb : a < b;
    }
};

/* Splits entries [first, last) in two along their widest component until
   each part fits a block of 8; the first part takes half the blocks,
   rounded up, so no block but the last of a part is short. */
void group_into_blocks(const Palette palette, std::uint8_t* first, std::uint8_t* last, BlockedPalette* out) {
    int n = static_cast<int>(last - first);
    if (n <= 8) {
        int block = out->blocks++;
        float low[3] = {search_infinity, search_infinity, search_infinity};
        float high[3] = {-search_infinity, -search_infinity, -search_infinity};
        for (int lane = 0; lane < 8; ++lane) {
            std::uint8_t k = first[lane < n ? lane : n - 1];
            int slot = block * 8 + lane;
            out->red[slot] = palette[k][0];
            out->green[slot] = palette[k][1];
            out->blue[slot] = palette[k][2];
            out->entry[slot] = k;
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], static_cast<float>(palette[k][c]));
                high[c] = std::max(high[c], static_cast<float>(palette[k][c]));
            }
        }
        out->low_red[block] = low[0], out->high_red[block] = high[0];
        out->low_green[block] = low[1], out->high_green[block] = high[1];
        out->low_blue[block] = low[2], out->high_blue[block] = high[2];
        return;
    }
    int widest = 0, widest_extent = -1;
    for (int c = 0; c < 3; ++c) {
        int low = 255, high = 0;
        for (std::uint8_t* k = first; k != last; ++k) {
            low = std::min<int>(low, palette[*k][c]);
            high = std::max<int>(high, palette[*k][c]);
        }
        if (high - low > widest_extent) widest = c, widest_extent = high - low;
    }
    std::sort(first, last, ByComponent{palette, widest});
    int blocks = (n + 7) / 8;
    std::uint8_t* middle = first + (blocks + 1) / 2 * 8;
    group_into_blocks(palette, first, middle, out);
    group_into_blocks(palette, middle, last, out);
}

/* Squared distances below this have a rounded root below 256,000. */
constexpr double nearer_than_start = 6.5e10;

}  // namespace

void prepare_flat_palette(const Palette palette, FlatPalette* out) {
    for (int k = 0; k < 256; ++k) {
        out->red[k] = palette[k][0];
        out->green[k] = palette[k][1];
        out->blue[k] = palette[k][2];
    }
}

void prepare_blocked_palette(const Palette palette, BlockedPalette* out) {
    prepare_flat_palette(palette, &out->flat);
    /* Distinct entries, each kept at its lowest index. */
    std::uint8_t order[256];
    for (int k = 0; k < 256; ++k) order[k] = static_cast<std::uint8_t>(k);
    auto colour_then_index = [&](std::uint8_t a, std::uint8_t b) {
        for (int c = 0; c < 3; ++c)
            if (palette[a][c] != palette[b][c]) return palette[a][c] < palette[b][c];
        return a < b;
    };
    std::sort(order, order + 256, colour_then_index);
    std::uint8_t distinct[256];
    int count = 0;
    for (int n = 0; n < 256; ++n) {
        std::uint8_t k = order[n];
        if (count > 0) {
            std::uint8_t last = distinct[count - 1];
            if (palette[k][0] == palette[last][0] && palette[k][1] == palette[last][1] &&
                palette[k][2] == palette[last][2])
                continue;
        }
        distinct[count++] = k;
    }
    out->blocks = 0;
    group_into_blocks(palette, distinct, distinct + count, out);
    for (int block = out->blocks; block < 32; ++block) {
        for (int lane = 0; lane < 8; ++lane) {
            int slot = block * 8 + lane;
            out->red[slot] = out->green[slot] = out->blue[slot] = 0.0f;
            out->entry[slot] = 0;
        }
        out->low_red[block] = out->high_red[block] = 0.0f;
        out->low_green[block] = out->high_green[block] = 0.0f;
        out->low_blue[block] = out->high_blue[block] = 0.0f;
    }
}

std::uint8_t exact_scan_of_candidates(const FlatPalette& palette, const std::uint64_t candidates[4], float red,
                                      float green, float blue) {
    /* The usual case, one candidate: it wins unless it is as far as the
       starting distance, and no root is needed to see that it is nearer. */
    int words_set = (candidates[0] != 0) + (candidates[1] != 0) + (candidates[2] != 0) + (candidates[3] != 0);
    if (words_set == 1) {
        int word = candidates[0] ? 0 : candidates[1] ? 1 : candidates[2] ? 2 : 3;
        std::uint64_t bits = candidates[word];
        if ((bits & (bits - 1)) == 0) {
            int k = word * 64 + __builtin_ctzll(bits);
            if (exact_squared_distance(palette, k, red, green, blue) < nearer_than_start) return static_cast<std::uint8_t>(k);
        }
    }
    float best_distance = 256000.0f;
    std::uint8_t best_index = 0;
    for (int word = 0; word < 4; ++word) {
        for (std::uint64_t bits = candidates[word]; bits != 0; bits &= bits - 1) {
            int k = word * 64 + __builtin_ctzll(bits);
            float distance = static_cast<float>(std::sqrt(exact_squared_distance(palette, k, red, green, blue)));
            if (distance < best_distance) {
                best_distance = distance;
                best_index = static_cast<std::uint8_t>(k);
            }
        }
    }
    return best_index;
}

std::uint8_t exact_scan_of_all(const FlatPalette& palette, float red, float green, float blue) {
    const std::uint64_t every_entry[4] = {~0ull, ~0ull, ~0ull, ~0ull};
    return exact_scan_of_candidates(palette, every_entry, red, green, blue);
}

std::uint8_t nearest_flat_portable(const FlatPalette& palette, float red, float green, float blue) {
    if (!query_in_estimate_range(red, green, blue)) return exact_scan_of_all(palette, red, green, blue);
    float estimate[256];
    float smallest = search_infinity;
    for (int k = 0; k < 256; ++k) {
        float dr = palette.red[k] - red;
        float dg = palette.green[k] - green;
        float db = palette.blue[k] - blue;
        estimate[k] = dr * dr + dg * dg + db * db;
        smallest = std::min(smallest, estimate[k]);
    }
    float threshold = candidate_threshold(smallest);
    std::uint64_t candidates[4] = {};
    for (int k = 0; k < 256; ++k)
        if (estimate[k] <= threshold) candidates[k / 64] |= std::uint64_t{1} << (k % 64);
    return exact_scan_of_candidates(palette, candidates, red, green, blue);
}

std::uint8_t nearest_blocked_portable(const BlockedPalette& palette, float red, float green, float blue, int hint) {
    if (!query_in_estimate_range(red, green, blue)) return exact_scan_of_all(palette.flat, red, green, blue);
    float skip = hint >= 0 ? block_skip_threshold(exact_squared_distance(palette.flat, hint, red, green, blue))
                           : std::numeric_limits<float>::infinity();
    std::uint32_t open = 0;
    for (int block = 0; block < palette.blocks; ++block) {
        float dr = std::max(std::max(palette.low_red[block] - red, red - palette.high_red[block]), 0.0f);
        float dg = std::max(std::max(palette.low_green[block] - green, green - palette.high_green[block]), 0.0f);
        float db = std::max(std::max(palette.low_blue[block] - blue, blue - palette.high_blue[block]), 0.0f);
        if (dr * dr + dg * dg + db * db <= skip) open |= std::uint32_t{1} << block;
    }
    float estimate[256];
    float smallest = search_infinity;
    for (std::uint32_t bits = open; bits != 0; bits &= bits - 1) {
        int first = __builtin_ctz(bits) * 8;
        for (int slot = first; slot < first + 8; ++slot) {
            float dr = palette.red[slot] - red;
            float dg = palette.green[slot] - green;
            float db = palette.blue[slot] - blue;
            estimate[slot] = dr * dr + dg * dg + db * db;
            smallest = std::min(smallest, estimate[slot]);
        }
    }
    float threshold = candidate_threshold(smallest);
    std::uint64_t candidates[4] = {};
    for (std::uint32_t bits = open; bits != 0; bits &= bits - 1) {
        int first = __builtin_ctz(bits) * 8;
        for (int slot = first; slot < first + 8; ++slot)
            if (estimate[slot] <= threshold) {
                int k = palette.entry[slot];
                candidates[k / 64] |= std::uint64_t{1} << (k % 64);
            }
    }
    return exact_scan_of_candidates(palette.flat, candidates, red, green, blue);
}

bool colour_match_select_path(SimdPath path) {
    if (!simd_path_available(path)) return false;
    selected_path.store(path);
    return true;
}

SimdPath colour_match_selected_path() { return selected_path.load(); }

void colour_match_set_threads(int threads) { requested_threads.store(threads); }

int colour_match_thread_request() { return requested_threads.load(); }

int colour_match_threads() { return threads_to_use(); }


std::uint8_t nearest_colour(float red, float green, float blue, const Palette palette) {
    /* Callers search one palette many times: its float layout is kept per
       thread and remade whenever the palette's bytes differ. */
    thread_local FlatPalette search;
    thread_local std::uint8_t laid_out[256][3];
    thread_local bool ready = false;
    if (!ready || std::memcmp(laid_out, palette, sizeof laid_out) != 0) {
        std::memcpy(laid_out, palette, sizeof laid_out);
        prepare_flat_palette(palette, &search);
        ready = true;
    }
    return flat_search(selected_path.load())(search, red, green, blue);
}

namespace {

void blend_table_steps(float red, float green, float blue, std::uint8_t* out, const Palette palette, int step_stride) {
    BlockedPalette search;
    prepare_blocked_palette(toolkit_state.palette, &search);
    BlendJob job;
    job.target[0] = red;
    job.target[1] = green;
    job.target[2] = blue;
    job.out = out;
    job.starts = palette;
    job.search = &search;
    job.find = blocked_search(selected_path.load());
    job.step_stride = step_stride;

    /* Rows are taken one group at a time, so however many helpers start,
       down to none, the table is the same.  This thread takes rows too,
       and after each group plots the mark of every finished row, in row
       order, so the strip grows as it always did. */
    int marked = 0;
    auto plot_finished_rows = [&] {
        while (marked < 256 && job.group_done[marked / rows_per_group].load(std::memory_order_acquire))
            plot_progress_mark(marked++);
    };
    auto blend_group = [&job](int group) {
        blend_rows(job, group);
        job.group_done[group].store(true, std::memory_order_release);
    };
    run_chunks_on_helpers(row_groups, threads_to_use() - 1, blend_group, plot_finished_rows);
    plot_finished_rows();
}

}  // namespace

void make_blend_table(float red, float green, float blue, std::uint8_t* out, const Palette palette) {
    blend_table_steps(red, green, blue, out, palette, 1);
}

void make_blend_table_even_steps(float red, float green, float blue, std::uint8_t* out, const Palette palette) {
    blend_table_steps(red, green, blue, out, palette, 2);
}
