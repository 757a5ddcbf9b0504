/* height_picture.h - the relief the light plays over.

   The photo's luminance, smoothed with a Gaussian and scaled around 64:
   raw luminance gives black outlines and speckle (the demo shows the slope,
   so pixel-scale noise becomes light-level noise); smoothed at half
   amplitude the relief reads as the picture's shapes. */
#pragma once

#include <cstdint>

constexpr double default_relief = 0.5;
constexpr double default_smoothing = 1.5;

/* Writes 64,000 heights into `height`: 64 + relief * Y, Y the Rec. 601
   luma (0..255) of the 320 x 200 8-bit RGB picture `rgb`, smoothed with a
   Gaussian of standard deviation `sigma` pixels (0: none; edges clamped),
   rounded and held to 0..255.  Assumes relief >= 0 and sigma >= 0. */
void make_height_picture(const std::uint8_t* rgb, double relief, double sigma, std::uint8_t* height);
