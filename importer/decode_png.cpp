/* decode_png.cpp - PNG through libpng's simplified reading interface,
   which converts every colour type, bit depth, gamma and interlace to
   8-bit sRGB RGBA and reports errors without longjmp into this code. */
#include <png.h>

#include "importer/decoders.h"

bool decode_png(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                std::int64_t max_pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        *error = std::string("not a readable PNG picture (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    std::string problem = picture_size_problem(image.width, image.height, max_pixels);
    if (!problem.empty()) {
        *error = problem;
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        *error = std::string("damaged or truncated PNG picture (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    std::size_t count = std::size_t{image.width} * image.height;
    flatten_alpha_over_black(pixels.data(), count);
    pixels.resize(count * 3);
    pixels.shrink_to_fit();
    photo->width = static_cast<int>(image.width);
    photo->height = static_cast<int>(image.height);
    photo->rgb = std::move(pixels);
    return true;
}
