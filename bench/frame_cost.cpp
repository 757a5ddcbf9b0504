/* frame_cost.cpp - what one relief frame costs on each code path here.

   A plain program, without the benchmark library, so that the same source
   builds natively and for the browser and `make bench-web` can set the two
   side by side in one run.  It reads vf2bw.pcx, vf2.pcx and FOG.TBL from
   the current folder, builds the light map, and for every code path this
   machine has renders frames with the light moving over a grid of
   positions: the best of several timed batches, in microseconds per frame.
   Every path must draw the same bytes; the checksum of all the frames says
   which bytes, so runs on different machines can be compared.

   Each path is timed twice: rendering every pixel, and skipping the dark
   from a record prepared once, as the demo draws its frames (PATH+dark).

   Output, one line each:  frame PATH MICROSECONDS CHECKSUM
   Exit status 1, with a message, when a picture cannot be read or two
   paths disagree. */
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/demo_files.h"
#include "toolkit/simd_path.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

struct Light {
    std::uint16_t x, y;
};

std::vector<Light> light_positions() {
    std::vector<Light> lights;
    for (int y = 0; y < surface_height; y += 23)
        for (int x = 0; x < surface_width; x += 29)
            lights.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)});
    return lights;
}

/* A frame for the light at (x, y): every pixel, or skipping the dark
   when `prepared` is given. */
void render_frame(const ReliefPrepared* prepared, const std::uint8_t* height, const std::uint8_t* colour,
                  const std::uint8_t* light, const std::uint8_t* shade, Light l, std::uint8_t* back) {
    if (prepared)
        render_relief_rows_prepared(*prepared, height, colour, light, shade, l.x, l.y, back);
    else
        render_relief_rows(height, colour, light, shade, l.x, l.y, back);
}

/* FNV-1a over the frames of every light position. */
std::uint64_t frames_checksum(const ReliefPrepared* prepared, const std::uint8_t* height, const std::uint8_t* colour,
                              const std::uint8_t* light, const std::uint8_t* shade, std::uint8_t* back) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const Light& l : light_positions()) {
        render_frame(prepared, height, colour, light, shade, l, back);
        for (std::size_t i = 0; i < surface_pixels; ++i) hash = (hash ^ back[i]) * 1099511628211ull;
    }
    return hash;
}

/* The fastest of `batches` batches, each long enough for the clock. */
double microseconds_per_frame(const ReliefPrepared* prepared, const std::uint8_t* height, const std::uint8_t* colour,
                              const std::uint8_t* light, const std::uint8_t* shade, std::uint8_t* back) {
    const std::vector<Light> lights = light_positions();
    constexpr int batches = 7;
    constexpr int rounds = 8;
    double best = 1e30;
    for (int b = 0; b < batches; ++b) {
        auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; ++r)
            for (const Light& l : lights) render_frame(prepared, height, colour, light, shade, l, back);
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / (rounds * static_cast<double>(lights.size())));
    }
    return best;
}

bool load_inputs(std::vector<std::uint8_t>* height, std::vector<std::uint8_t>* colour,
                 std::vector<std::uint8_t>* shade) {
    Palette palette = {};
    PcxLoadResult h = load_pcx(height_picture_name, height->data(), height->size(), palette);
    PcxLoadResult c = load_pcx(colour_picture_name, colour->data(), colour->size(), palette);
    TableLoadResult t = load_table_file(shade_table_name, shade->data(), shade->size());
    if (h.pixels_written != surface_pixels || c.pixels_written != surface_pixels || t.bytes_read + 1 != shade->size()) {
        std::fprintf(stderr, "frame_cost: needs %s, %s and %s (the demo's files) in this folder\n", height_picture_name,
                     colour_picture_name, shade_table_name);
        return false;
    }
    return true;
}

}  // namespace

int main() {
    std::vector<std::uint8_t> height(surface_buffer_size), colour(surface_buffer_size), back(surface_buffer_size);
    std::vector<std::uint8_t> shade(table_buffer_size), light(table_buffer_size);
    if (!load_inputs(&height, &colour, &shade)) return 1;
    build_light_map_into(light.data());

    auto prepared = std::make_unique<ReliefPrepared>();
    prepare_relief(height.data(), colour.data(), light.data(), shade.data(), prepared.get());

    std::uint64_t first_checksum = 0;
    bool first = true;
    for (SimdPath path : all_simd_paths) {
        if (!relief_select_path(path)) continue;
        const ReliefPrepared* const ways[] = {nullptr, prepared.get()};
        for (const ReliefPrepared* skipping : ways) {
            const std::string name = std::string(simd_path_name(path)) + (skipping ? "+dark" : "");
            std::uint64_t checksum =
                frames_checksum(skipping, height.data(), colour.data(), light.data(), shade.data(), back.data());
            if (!first && checksum != first_checksum) {
                std::fprintf(stderr, "frame_cost: the %s path draws other frames than the portable one\n",
                             name.c_str());
                return 1;
            }
            first_checksum = checksum;
            first = false;
            double cost =
                microseconds_per_frame(skipping, height.data(), colour.data(), light.data(), shade.data(), back.data());
            std::printf("frame %s %.2f %016llx\n", name.c_str(), cost, static_cast<unsigned long long>(checksum));
        }
    }
    return 0;
}
