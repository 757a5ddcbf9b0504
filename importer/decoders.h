/* decoders.h - one decoder per file format, behind decode_photo.

   Each reads exactly `size` bytes of `data`, checks the picture's size
   against `max_pixels` from its header before allocating pixels, and on
   success leaves 8-bit sRGB RGB in *photo (transparency over black, not yet
   turned upright).  The JPEG decoder also reports the EXIF orientation
   (1..8, 1 when there is none).  On failure: false, a short reason in
   *error, *photo untouched.  The steps they share after decoding (the size
   bound, transparency over black) stand alone, for pixels decoded
   elsewhere. */
#pragma once

#include "importer/photo.h"

bool decode_png(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                std::int64_t max_pixels);
bool decode_jpeg(const std::uint8_t* data, std::size_t size, Photo* photo, int* orientation,
                 std::string* error, std::int64_t max_pixels);
bool decode_gif(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                std::int64_t max_pixels);
bool decode_webp(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                 std::int64_t max_pixels);

/* n with a comma between groups of three digits: "50,000,000". */
std::string with_commas(std::int64_t n);

/* "W x H pixels, more than the N accepted" when width * height exceeds
   max_pixels, "0 x 0 pixels" style text for an empty picture; empty when
   the size is fine. */
std::string picture_size_problem(std::int64_t width, std::int64_t height, std::int64_t max_pixels);

/* Lays RGBA (straight alpha, sRGB) over black in linear light, in place:
   the first width * height * 3 bytes of `pixels` become RGB. */
void flatten_alpha_over_black(std::uint8_t* pixels, std::size_t count);
