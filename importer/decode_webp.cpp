/* decode_webp.cpp - still WebP pictures (lossy or lossless) through
   libwebp; an animation is refused rather than shown as its first frame. */
#include <webp/decode.h>

#include "importer/decoders.h"

bool decode_webp(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                 std::int64_t max_pixels) {
    WebPBitstreamFeatures features;
    VP8StatusCode status = WebPGetFeatures(data, size, &features);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA) {
        *error = "truncated WebP picture";
        return false;
    }
    if (status != VP8_STATUS_OK) {
        *error = "not a readable WebP picture";
        return false;
    }
    if (features.has_animation) {
        *error = "an animated WebP picture; only still pictures are taken";
        return false;
    }
    std::string problem = picture_size_problem(features.width, features.height, max_pixels);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    std::size_t count = std::size_t(features.width) * features.height;
    std::vector<std::uint8_t> pixels(count * (features.has_alpha ? 4 : 3));
    int stride = features.width * (features.has_alpha ? 4 : 3);
    std::uint8_t* done = features.has_alpha ? WebPDecodeRGBAInto(data, size, pixels.data(), pixels.size(), stride)
                                            : WebPDecodeRGBInto(data, size, pixels.data(), pixels.size(), stride);
    if (!done) {
        *error = "damaged or truncated WebP picture";
        return false;
    }
    if (features.has_alpha) {
        flatten_alpha_over_black(pixels.data(), count);
        pixels.resize(count * 3);
        pixels.shrink_to_fit();
    }
    photo->width = features.width;
    photo->height = features.height;
    photo->rgb = std::move(pixels);
    return true;
}
