/* decode_webp.cpp - WebP pictures (lossy or lossless) through libwebp.

   An animation gives its first frame, as a browser shows it before it
   starts playing and as the GIF decoder does: the frame is found with
   libwebp's demuxer and laid on the animation's canvas, transparent
   (so black here) around it.  Only the frame is decoded; the pixels are
   decoded straight into the picture's one buffer whenever the frame fills
   the canvas.  Meant for a fit, a still picture or a frame that fills
   the canvas is scaled by libwebp while it decodes, as far as
   fit_reduction allows, so the full-size pixels are never held. */
#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>

#include "importer/decoders.h"
#include "importer/fit.h"

namespace {

/* Decodes the bitstream `data` (a still file, or one frame's chunks) into
   `out`, RGB or RGBA rows of `stride` bytes; scaled to scaled_width x
   scaled_height when those are not 0. */
VP8StatusCode decode_into(const std::uint8_t* data, std::size_t size, bool alpha, std::uint8_t* out,
                          std::size_t out_size, int stride, int scaled_width = 0, int scaled_height = 0) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return VP8_STATUS_INVALID_PARAM;
    if (scaled_width > 0) {
        config.options.use_scaling = 1;
        config.options.scaled_width = scaled_width;
        config.options.scaled_height = scaled_height;
    }
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out;
    config.output.u.RGBA.stride = stride;
    config.output.u.RGBA.size = out_size;
    VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    return status;
}

std::string failure_reason(VP8StatusCode status, int width, int height) {
    if (status == VP8_STATUS_OUT_OF_MEMORY) return out_of_memory_problem(width, height);
    return "damaged or truncated WebP picture";
}

/* Decodes the whole `width` x `height` picture from `data` into *photo's
   one buffer, reduced by `reduction` (1: not at all) each way. */
bool decode_whole(const std::uint8_t* data, std::size_t size, int width, int height, bool alpha, int reduction,
                  Photo* photo, std::string* error) {
    Photo decoded;
    const int w = (width + reduction - 1) / reduction, h = (height + reduction - 1) / reduction;
    if (!allocate_pixels(&decoded, w, h, alpha ? 4 : 3, error)) {
        *error = out_of_memory_problem(width, height);   /* the file's size, as in every message */
        return false;
    }
    VP8StatusCode status = decode_into(data, size, alpha, decoded.rgb.data(), decoded.rgb.size(), w * (alpha ? 4 : 3),
                                       reduction > 1 ? w : 0, reduction > 1 ? h : 0);
    if (status != VP8_STATUS_OK) {
        *error = failure_reason(status, width, height);
        return false;
    }
    if (reduction > 1) {
        decoded.file_width = width;
        decoded.file_height = height;
    }
    if (alpha) {
        const std::size_t count = std::size_t(w) * h;
        flatten_alpha_over_black(decoded.rgb.data(), count);
        decoded.rgb.resize(count * 3);   /* keeps its room: no second buffer */
    }
    *photo = std::move(decoded);
    return true;
}

/* The reduction for a `width` x `height` picture. */
int reduction_for(int width, int height, std::optional<FitMode> fit, bool swapped) {
    return fit ? fit_reduction(width, height, swapped, *fit) : 1;
}

bool decode_first_frame(const std::uint8_t* data, std::size_t size, std::optional<FitMode> fit, bool swapped,
                        Photo* photo, std::string* error, std::int64_t max_pixels) {
    WebPData whole{data, size};
    WebPDemuxer* demux = WebPDemux(&whole);
    if (!demux) {
        *error = "damaged or truncated WebP animation";
        return false;
    }
    const int width = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH));
    const int height = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT));
    WebPIterator frame;
    bool ok = false;
    if (std::string problem = picture_size_problem(width, height, max_pixels); !problem.empty()) {
        *error = problem;
    } else if (!WebPDemuxGetFrame(demux, 1, &frame)) {
        *error = "a WebP animation without any frame in it";
    } else {
        const std::uint8_t* bits = frame.fragment.bytes;
        const std::size_t bits_size = frame.fragment.size;
        const bool alpha = frame.has_alpha != 0;
        if (frame.x_offset == 0 && frame.y_offset == 0 && frame.width == width && frame.height == height) {
            ok = decode_whole(bits, bits_size, width, height, alpha, reduction_for(width, height, fit, swapped), photo,
                              error);
        } else {
            /* A smaller first frame: RGBA of its own, laid on a black canvas. */
            Photo canvas, part;
            if (allocate_pixels(&canvas, width, height, 3, error) &&
                allocate_pixels(&part, frame.width, frame.height, 4, error)) {
                VP8StatusCode status =
                    decode_into(bits, bits_size, true, part.rgb.data(), part.rgb.size(), frame.width * 4);
                if (status != VP8_STATUS_OK) {
                    *error = failure_reason(status, width, height);
                } else {
                    flatten_alpha_over_black(part.rgb.data(), part.rgb.size() / 4);
                    std::memset(canvas.rgb.data(), 0, canvas.rgb.size());
                    for (int y = 0; y < frame.height; ++y)
                        std::memcpy(&canvas.rgb[(std::size_t(frame.y_offset + y) * width + frame.x_offset) * 3],
                                    &part.rgb[std::size_t(y) * frame.width * 3], std::size_t(frame.width) * 3);
                    *photo = std::move(canvas);
                    ok = true;
                }
            }
        }
        WebPDemuxReleaseIterator(&frame);
    }
    WebPDemuxDelete(demux);
    return ok;
}

}  // namespace

bool decode_webp(const std::uint8_t* data, std::size_t size, std::optional<FitMode> fit, bool swapped, Photo* photo,
                 std::string* error, std::int64_t max_pixels) {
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
    if (features.has_animation) return decode_first_frame(data, size, fit, swapped, photo, error, max_pixels);
    std::string problem = picture_size_problem(features.width, features.height, max_pixels);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    return decode_whole(data, size, features.width, features.height, features.has_alpha != 0,
                        reduction_for(features.width, features.height, fit, swapped), photo, error);
}
