/* decoded_pixels.cpp - the steps every decoder shares around its pixels:
   the size bound, the one allocation, and transparency laid over black.  Apart from the
   decoders, so a build that gets its pixels decoded elsewhere (the page,
   from the browser's own decoders) uses the same steps without them. */
#include <cmath>
#include <new>

#include "importer/decoders.h"

namespace {

/* sRGB to linear light and back, for laying transparency over black. */
double srgb_to_linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double linear_to_srgb(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

}  // namespace

std::string picture_size_problem(std::int64_t width, std::int64_t height, std::int64_t max_pixels) {
    std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width <= 0 || height <= 0) return "the picture is empty (" + size + ")";
    if (width > max_pixels || height > max_pixels || width * height > max_pixels)
        return size + ", more than the " + with_commas(max_pixels) + " accepted";
    return "";
}

std::string out_of_memory_problem(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return "not enough memory to read the picture";
    return "not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) + " picture";
}

bool allocate_pixels(Photo* photo, int width, int height, int channels, std::string* error) {
    try {
        photo->rgb.resize(std::size_t(width) * std::size_t(height) * std::size_t(channels));
    } catch (const std::bad_alloc&) {
        *error = out_of_memory_problem(width, height);
        return false;
    }
    photo->width = width;
    photo->height = height;
    return true;
}

void flatten_alpha_over_black(std::uint8_t* pixels, std::size_t count) {
    static const auto* table = [] {
        /* [alpha][value]: the value at that coverage over black. */
        static std::uint8_t t[256][256];
        for (int a = 0; a < 256; ++a)
            for (int v = 0; v < 256; ++v)
                t[a][v] = static_cast<std::uint8_t>(std::lround(255.0 * linear_to_srgb(srgb_to_linear(v / 255.0) * a / 255.0)));
        return &t;
    }();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = pixels + 4 * i;
        std::uint8_t a = in[3];
        std::uint8_t r = (*table)[a][in[0]], g = (*table)[a][in[1]], b = (*table)[a][in[2]];
        pixels[3 * i] = r;
        pixels[3 * i + 1] = g;
        pixels[3 * i + 2] = b;
    }
}
