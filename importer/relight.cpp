/* relight.cpp - the heights and their file, from the kept fitted picture. */
#include "importer/relight.h"

#include "importer/height_picture.h"

void remake_heights(const std::uint8_t* fitted, const ImportSettings& settings, ImportResult* result) {
    result->height.assign(mode13_pixels, 0);
    make_height_picture(fitted, settings.relief, settings.smoothing, result->height.data());
    result->height_file = encode_height_file(result->height.data());
}
