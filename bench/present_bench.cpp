/* present_bench.cpp - presenting one frame: display memory through the DAC
   colours to the window's pixels, the plain loop beside the platform's. */
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_fixture.h"

#include "machine/vga_colours.h"
#include "display/window_sdl_present.h"
#include "reference/reference.h"

namespace {

/* The pictures' palette as the DAC shows it. */
void pictures_argb(const BenchPictures& p, std::uint32_t argb[256]) {
    std::uint8_t dac[256][3];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) dac[i][c] = p.palette[i][c];
    vga_dac_to_argb(dac, argb);
}

template <void (*convert)(const std::uint8_t*, const std::uint32_t*, std::uint32_t*)>
void present_bench(benchmark::State& state) {
    const BenchPictures& p = bench_pictures();
    std::uint32_t argb[256];
    pictures_argb(p, argb);
    std::vector<std::uint32_t> pixels(surface_pixels);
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
   renderer at 640 x 480: conversion, texture upload, enlargement, filter.
   The reference converts with the plain loop and uploads with
   SDL_UpdateTexture; ours is the window's own upload. */
void window_present_bench(benchmark::State& state, bool plain) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SdlVideo video;
    std::string error;
    if (!sdl_video_create(&video, "bench", 2, &error)) {
        sdl_video_destroy(&video);
        SDL_Quit();
        state.SkipWithError(error.c_str());
        return;
    }
    SDL_SetWindowSize(video.window, 640, 480);
    const BenchPictures& p = bench_pictures();
    std::uint32_t argb[256];
    pictures_argb(p, argb);
    std::vector<std::uint32_t> pixels(surface_pixels);
    for (auto _ : state) {
        if (plain) {
            convert_frame_reference(p.colour.data(), argb, pixels.data());
            SDL_UpdateTexture(video.frame, nullptr, pixels.data(), surface_width * 4);
        } else {
            sdl_video_upload(&video, p.colour.data(), argb);
        }
        sdl_video_draw(&video);
    }
    sdl_video_destroy(&video);
    SDL_Quit();
}

}  // namespace

BENCHMARK_CAPTURE(window_present_bench, reference, true)->Name("present_window/reference");
BENCHMARK_CAPTURE(window_present_bench, ours, false)->Name("present_window/ours");
