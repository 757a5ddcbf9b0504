/* import_target.cpp - fuzz target: the importer's decode-and-fit entry.

   Any bytes go through decode_photo (PNG, JPEG with its EXIF block, GIF,
   WebP, PCX of every depth it reads, with a pixel bound small enough to keep runs fast) and, when they
   decode, through fit_photo in the mode the last byte picks.  A refused
   input must come with a reason and no pixels; a decoded one must have
   exactly width x height x 3 bytes within the bound; a fitted one must be
   black outside the placed rectangle. */
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "importer/fit.h"
#include "importer/photo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::int64_t bound = 1 << 21;
    Photo photo;
    std::string error;
    if (!decode_photo(data, size, &photo, &error, bound)) {
        FUZZ_CHECK(!error.empty(), "a refused input has a reason");
        FUZZ_CHECK(photo.rgb.empty() && photo.width == 0 && photo.height == 0, "a refused input has no pixels");
        return 0;
    }
    FUZZ_CHECK(photo.width > 0 && photo.height > 0, "a decoded picture is not empty");
    FUZZ_CHECK(std::int64_t{photo.width} * photo.height <= bound, "the pixel bound holds");
    FUZZ_CHECK(photo.rgb.size() == std::size_t(photo.width) * photo.height * 3, "three bytes a pixel");

    const FitMode modes[3] = {FitMode::crop, FitMode::pad, FitMode::stretch};
    FitMode mode = modes[data[size - 1] % 3];
    std::vector<std::uint8_t> out(320 * 200 * 3, 0xA5);
    fit_photo(photo, mode, out.data(), 1);
    FitPlacement p = fit_placement(photo.width, photo.height, mode);
    FUZZ_CHECK(p.target_width >= 1 && p.target_height >= 1 && p.target_x + p.target_width <= 320 &&
                   p.target_y + p.target_height <= 200,
               "the placement lies on the screen");
    FUZZ_CHECK(p.source_width >= 1 && p.source_height >= 1 && p.source_x + p.source_width <= photo.width &&
                   p.source_y + p.source_height <= photo.height,
               "the placement lies in the photo");
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            bool inside = x >= p.target_x && x < p.target_x + p.target_width && y >= p.target_y &&
                          y < p.target_y + p.target_height;
            if (inside) continue;
            const std::uint8_t* q = &out[(std::size_t(y) * 320 + x) * 3];
            FUZZ_CHECK(q[0] == 0 && q[1] == 0 && q[2] == 0, "black around the placed picture");
        }
    return 0;
}
