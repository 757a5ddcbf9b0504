/* decode_png.cpp - PNG through libpng's simplified reading interface,
   which converts every colour type, bit depth, gamma and interlace to
   8-bit sRGB and reports errors without longjmp into this code.

   A file without transparency is read straight into RGB; one with it is
   read as RGBA into the same buffer and laid over black there.  16-bit
   files without gAMA, cHRM, iCCP or sRGB are taken as sRGB like 8-bit ones
   (as browsers take them), not as linear light.  The size is read from
   IHDR first, so a picture too large gets the same message as in every
   other format rather than libpng's "Invalid IHDR data".

   Meant for a fit that lets the picture be reduced (fit_reduction), a
   file whose rows that interface would hand over unchanged (8 bits or
   fewer a sample, sRGB by its chunks or by having none, not interlaced)
   is instead read row by row with libpng's own reading, each row laid
   over black and added into the reduction as it comes
   (block_reduce.h), so the whole picture is never held.  libpng errors
   by longjmp there, so that reading keeps only C frames and objects
   without destructors between its setjmp and libpng. */
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "importer/block_reduce.h"
#include "importer/decoders.h"
#include "importer/fit.h"

namespace {

/* libpng's own bound on either side, which the simplified interface does
   not let a caller raise. */
constexpr std::int64_t png_max_side = PNG_USER_WIDTH_MAX;

std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool out_of_memory(const char* message) {
    return std::strstr(message, "out of memory") || std::strstr(message, "Out of memory") ||
           std::strstr(message, "Out of Memory") || std::strstr(message, "insufficient memory");
}

/* The file in memory and where libpng's reading has got to, and the
   message of the error that ended it. */
struct RowSource {
    const std::uint8_t* data;
    std::size_t size, at;
    char reason[256];
};

void read_from_memory(png_structp png, png_bytep out, png_size_t n) {
    auto* source = static_cast<RowSource*>(png_get_io_ptr(png));
    if (n > source->size - source->at) png_error(png, "read beyond end of data");   /* the simplified reading's words */
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
}

void on_error(png_structp png, png_const_charp message) {
    auto* source = static_cast<RowSource*>(png_get_error_ptr(png));
    std::strncpy(source->reason, message, sizeof source->reason - 1);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}   /* as the simplified interface: not a failure */

enum class RowReading { done, failed, not_plain };

/* Whether libpng's simplified reading would hand this file's samples over
   unchanged as 8-bit sRGB: no gamma of its own but sRGB's. */
bool plain_srgb(png_structp png, png_infop info) {
    if (png_get_valid(png, info, PNG_INFO_sRGB)) return true;
    png_fixed_point gamma = 0;
    return !png_get_gAMA_fixed(png, info, &gamma) || gamma == 45455;
}

/* Reads the file row by row into *photo reduced by `factor`.  Between
   setjmp and the end only `png`, `info`, `source` and the caller's
   objects live, so a jump skips no destructor. */
RowReading read_rows_reduced(png_structp png, png_infop info, RowSource* source, int factor, Photo* photo,
                             std::vector<std::uint8_t>* row, BlockReduction* reduction, std::string* problem) {
    if (setjmp(png_jmpbuf(png))) return RowReading::failed;
    png_set_read_fn(png, source, read_from_memory);
    png_read_info(png, info);
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    if (depth > 8 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE || !plain_srgb(png, info))
        return RowReading::not_plain;
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);   /* palette and fewer bits to 8-bit samples, tRNS to alpha */
    if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    try {
        row->resize(static_cast<std::size_t>(width) * (alpha ? 4 : 3));
        if (!allocate_pixels(photo, reduced_side(width, factor), reduced_side(height, factor), 3, problem)) {
            *problem = out_of_memory_problem(width, height);
            return RowReading::failed;
        }
        start_block_reduction(reduction, width, height, factor, photo->rgb.data());
    } catch (const std::bad_alloc&) {
        *problem = out_of_memory_problem(width, height);
        return RowReading::failed;
    }
    for (int y = 0; y < height; ++y) {
        png_read_row(png, row->data(), nullptr);
        if (alpha) flatten_alpha_over_black(row->data(), static_cast<std::size_t>(width));
        add_block_row(reduction, row->data());
    }
    photo->file_width = width;
    photo->file_height = height;
    return RowReading::done;
}

/* The row-by-row reading of a width x height file (the header's size);
   not_plain when the file is not one it reads. */
RowReading decode_png_reduced(const std::uint8_t* data, std::size_t size, std::int64_t width, std::int64_t height,
                              int factor, Photo* photo, std::string* error) {
    RowSource source{data, size, 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = out_of_memory_problem(width, height);
        return RowReading::failed;
    }
    Photo decoded;
    std::vector<std::uint8_t> row;
    BlockReduction reduction;
    std::string problem;
    const RowReading result = read_rows_reduced(png, info, &source, factor, &decoded, &row, &reduction, &problem);
    png_destroy_read_struct(&png, &info, nullptr);
    if (result == RowReading::failed) {
        if (!problem.empty()) *error = problem;
        else if (out_of_memory(source.reason)) *error = out_of_memory_problem(width, height);
        else *error = std::string("damaged or truncated PNG picture (") + source.reason + ")";
    }
    if (result == RowReading::done) *photo = std::move(decoded);
    return result;
}

}  // namespace

bool decode_png(const std::uint8_t* data, std::size_t size, std::optional<FitMode> fit, bool swapped, Photo* photo,
                std::string* error, std::int64_t max_pixels) {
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
        const int factor = fit ? fit_reduction(static_cast<int>(width), static_cast<int>(height), swapped, *fit) : 1;
        if (factor > 1) {
            const RowReading read = decode_png_reduced(data, size, width, height, factor, photo, error);
            if (read != RowReading::not_plain) return read == RowReading::done;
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
