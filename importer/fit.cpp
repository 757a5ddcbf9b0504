/* fit.cpp - placing the photo at 4:3 and resizing it in linear light with
   stb_image_resize (which converts sRGB to linear and back itself). */
#include "importer/fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "importer/resize.h"
#include "machine/mode13.h"

// Places a photo of any shape on the 320 x 200 screen, whose pixels are not square, and resizes it
// there. fit_placement does the geometry for the others: fit_reduction calls it on trial sizes to
// tell a decoder how far it may shrink the picture, and fit_photo calls it on the decoded size to
// turn rectangles into buffer addresses. Sizes must be at least 1, since the pad arithmetic
// divides by them.
bool parse_fit_mode(const std::string& text, FitMode* mode) {
    if (text == "crop") *mode = FitMode::crop;
    else if (text == "pad") *mode = FitMode::pad;
    else if (text == "stretch") *mode = FitMode::stretch;
    else return false;
    return true;
}

FitPlacement fit_placement(int width, int height, FitMode mode) {
    // Starts as whole photo onto whole screen, which is already the answer for stretch and for an
    // exact 4:3 photo; the branches below only narrow one side.
    FitPlacement p{0, 0, width, height, 0, 0, mode13_width, mode13_height};
    /* Wider than 4:3 when width / height > 4 / 3. */
    const bool wider = std::int64_t{width} * 3 > std::int64_t{height} * 4;
    const bool taller = std::int64_t{width} * 3 < std::int64_t{height} * 4;
    if (mode == FitMode::crop) {
        if (wider) {
            // A 1000 x 600 photo keeps 800 columns starting at 100; max keeps a very thin photo
            // from rounding to zero.
            p.source_width = std::max(1, static_cast<int>(std::lround(height * 4.0 / 3.0)));
            p.source_x = (width - p.source_width) / 2;
        } else if (taller) {
            p.source_height = std::max(1, static_cast<int>(std::lround(width * 3.0 / 4.0)));
            p.source_y = (height - p.source_height) / 2;
        }
    } else if (mode == FitMode::pad) {
        /* On screen a 4:3 photo spans 320 x 200, so a photo of shape w / h
           spans 200 rows times (4 / 3) / (w / h) when wider. */
        if (wider) {
            // A 1600 x 900 photo gets 150 rows starting at row 25.
            p.target_height = std::max(1, static_cast<int>(std::lround(mode13_height * 4.0 * height / (3.0 * width))));
            p.target_y = (mode13_height - p.target_height) / 2;
        } else if (taller) {
            p.target_width = std::max(1, static_cast<int>(std::lround(mode13_width * 3.0 * width / (4.0 * height))));
            p.target_x = (mode13_width - p.target_width) / 2;
        }
    }
    return p;
}

int fit_reduction(int stored_width, int stored_height, bool swapped, FitMode mode) {
    const int width = swapped ? stored_height : stored_width, height = swapped ? stored_width : stored_height;
    // Tries the strongest reduction first, so the first that passes is the largest. Cropping 4000
    // x 3000 fails at 8 (500 columns, 640 needed) and passes at 4 (1000 x 750).
    for (int d : {8, 4, 2}) {
        const int w = (width + d - 1) / d, h = (height + d - 1) / d;
        const FitPlacement p = fit_placement(w, h, mode);
        if (p.source_width >= 2 * p.target_width && p.source_height >= 2 * p.target_height) return d;
    }
    return 1;
}

void fit_photo(const Photo& photo, FitMode mode, std::uint8_t* rgb_out, int threads) {
    // Clears the whole screen first because the resize writes only the target rectangle, leaving
    // pad's bars black.
    std::memset(rgb_out, 0, mode13_pixels * 3);
    FitPlacement p = fit_placement(photo.width, photo.height, mode);
    const std::uint8_t* from = photo.rgb.data() + (std::size_t(p.source_y) * photo.width + p.source_x) * 3;
    std::uint8_t* to = rgb_out + (std::size_t(p.target_y) * mode13_width + p.target_x) * 3;
    resize_srgb_linear(from, p.source_width, p.source_height, photo.width * 3, to, p.target_width, p.target_height,
                       mode13_width * 3, threads);
}
