/* bench_fixture.h - what the benchmarks work on: the default pictures and
   palette drawn in memory, their shade table, and the light map. */
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/toolkit.h"

struct BenchPictures {
    std::vector<std::uint8_t> colour, height, light, shade;
    Palette palette;
};

/* Built once; the toolkit's current palette is set to the pictures'. */
const BenchPictures& bench_pictures();

/* Mouse positions that sweep the picture and its surroundings, screen
   units: x 0..319 and beyond, y 0..199 and beyond. */
struct BenchMouse {
    std::uint16_t x, y;
};
const std::vector<BenchMouse>& bench_mouse_positions();

/* Blended colours as make_blend_table asks for them, toward white and
   black, rows of every colour. */
struct BenchQuery {
    float red, green, blue;
};
const std::vector<BenchQuery>& bench_queries();
