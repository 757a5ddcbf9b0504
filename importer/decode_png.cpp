/* decode_png.cpp - PNG through libpng's simplified reading interface,
   which converts every colour type, bit depth, gamma and interlace to
   8-bit sRGB and reports errors without longjmp into this code.

   A file without transparency is read straight into RGB; one with it is
   read as RGBA into the same buffer and laid over black there.  16-bit
   files without gAMA, cHRM, iCCP or sRGB are taken as sRGB like 8-bit ones
   (as browsers take them), not as linear light.  The size is read from
   IHDR first, so a picture too large gets the same message as in every
   other format rather than libpng's "Invalid IHDR data". */
#include <png.h>

#include <cstring>

#include "importer/decoders.h"

namespace {

/* libpng's own bound on either side, which the simplified interface does
   not let a caller raise. */
constexpr std::int64_t png_max_side = PNG_USER_WIDTH_MAX;

std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool out_of_memory(const char* message) {
    return std::strstr(message, "out of memory") || std::strstr(message, "Out of memory") ||
           std::strstr(message, "Out of Memory") || std::strstr(message, "insufficient memory");
}

}  // namespace

bool decode_png(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                std::int64_t max_pixels) {
    /* Signature, then IHDR's length, name, width and height. */
    if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        const std::int64_t width = be32(data + 16), height = be32(data + 20);
        std::string problem = picture_size_problem(width, height, max_pixels);
        if (width == 0 || height == 0)
            problem = "the PNG picture is empty (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)";
        else if (problem.empty() && (width > png_max_side || height > png_max_side))
            problem = std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
                      with_commas(png_max_side) + " a side accepted";
        if (!problem.empty()) {
            *error = problem;
            return false;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        *error = out_of_memory(image.message) ? out_of_memory_problem(0, 0)
                                              : std::string("not a readable PNG picture (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    std::string problem = picture_size_problem(image.width, image.height, max_pixels);
    if (!problem.empty()) {
        *error = problem;
        png_image_free(&image);
        return false;
    }
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    Photo decoded;
    if (!allocate_pixels(&decoded, static_cast<int>(image.width), static_cast<int>(image.height), alpha ? 4 : 3,
                         error)) {
        png_image_free(&image);
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
        *error = out_of_memory(image.message)
                     ? out_of_memory_problem(image.width, image.height)
                     : std::string("damaged or truncated PNG picture (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    if (alpha) {
        const std::size_t count = std::size_t{image.width} * image.height;
        flatten_alpha_over_black(decoded.rgb.data(), count);
        decoded.rgb.resize(count * 3);   /* keeps its room: no second buffer */
    }
    *photo = std::move(decoded);
    return true;
}
