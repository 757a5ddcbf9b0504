/* present_bench.cpp - presenting one frame: display memory through the DAC
   colours to the window's pixels, the plain loop beside the platform's. */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "platform/vga.h"
#include "platform/window_probe.h"
#include "reference/reference.h"

namespace {

/* The pictures' palette as the DAC shows it. */
void pictures_argb(const BenchPictures& p, std::uint32_t argb[256]) {
    VgaDacSnapshot dac{};
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) dac.entries[i][c] = p.palette[i][c];
    vga_dac_to_argb(dac, argb);
}

template <void (*convert)(const std::uint8_t*, const std::uint32_t*, std::uint32_t*)>
void present_bench(benchmark::State& state) {
    const BenchPictures& p = bench_pictures();
    std::uint32_t argb[256];
    pictures_argb(p, argb);
    std::vector<std::uint32_t> pixels(64000);
    for (auto _ : state) {
        convert(p.colour.data(), argb, pixels.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(present_bench<convert_frame_reference>)->Name("present_frame/reference");
BENCHMARK(present_bench<vga_convert_frame>)->Name("present_frame/ours");

namespace {

/* The window's whole present, on SDL's display-less driver and software
   renderer at 640 x 480: conversion, texture upload, enlargement, filter. */
void window_present_bench(benchmark::State& state, bool plain) {
    std::string error;
    if (!window_probe_open(640, 480, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const BenchPictures& p = bench_pictures();
    std::uint32_t argb[256];
    pictures_argb(p, argb);
    for (auto _ : state) window_probe_present(p.colour.data(), argb, plain);
    window_probe_close();
}

}  // namespace

BENCHMARK_CAPTURE(window_present_bench, reference, true)->Name("present_window/reference");
BENCHMARK_CAPTURE(window_present_bench, ours, false)->Name("present_window/ours");
