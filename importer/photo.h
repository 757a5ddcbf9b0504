/* photo.h - a decoded photo, whatever file it came from.

   Every decoder hands over the same thing: 8-bit sRGB red, green, blue per
   pixel, rows top to bottom with no padding, already turned upright (the
   orientation the file records, by photo_orientation in orientation.h)
   and with any transparency laid over black in linear light.  The pixel
   bound is checked from the file's header, before any pixel memory is
   allocated, and the pixels are then held once: decoded into their one
   buffer and turned upright in it. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class FitMode;   /* fit.h */

struct Photo {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;   /* width * height * 3 bytes */
    /* The upright size the file records, which is width x height unless
       the decoder read it reduced (0 x 0 for a photo not decoded from a
       file); what messages name. */
    int file_width = 0;
    int file_height = 0;
};

/* The largest picture a decoder accepts: 50 megapixels (a 48-megapixel
   phone photo fits), 150 MB once decoded.

   Peak memory of a whole import at that size (10000 x 5000, measured with
   /usr/bin/time -v, maximum resident size): a PNG of 8 bits a sample in
   sRGB, not interlaced, is read reduced for the fit, row by row: 22 MB,
   23 MB with transparency, mostly the file itself (15 to 17 MB).  Other
   PNGs (interlaced, 16-bit, a gamma of their own) are read whole: about
   170 MB (the pixels, the file and the program), 216 MB with
   transparency, decoded at 4 bytes a pixel.  A JPEG is read
   reduced for the fit (decode_photo's `fit`): 19 to 26 MB for a baseline
   one, turned by an orientation tag or not, mostly the file itself.  A
   progressive JPEG also has libjpeg hold its DCT coefficients at full
   size until the last scan, 2 bytes each: about 165 MB at the usual
   4:2:0 sampling (3 bytes a pixel), twice that without subsampling, the
   most for CMYK without subsampling (8 bytes a pixel).  A GIF is held
   whole, 160 MB.  In address space (ulimit -v) the PNG read row by row
   needs under 40 MiB, a PNG read whole 167 MiB, the baseline JPEG 32 MiB
   and the 4:2:0 progressive one under 240 MiB; helper threads start only
   where their stacks fit beside that.  tests/e2e/import_memory.sh imports
   PNGs, a turned baseline JPEG, a 4:2:0 progressive JPEG and a GIF under a
   limit above their figures, checks the "not enough memory" refusal far
   below them, and the PNG's peak resident size. */
constexpr std::int64_t photo_max_pixels = 50'000'000;

/* The largest file read at all, before decoding starts. */
constexpr std::int64_t photo_max_file_bytes = 512ll * 1024 * 1024;

/* Decodes a PNG, JPEG, GIF, WebP or PCX file held in memory, told apart
   by its first bytes (a PCX as decode_pcx_photo in decoders.h reads it).  Reads `size` bytes of `data` only.  On success fills *photo
   (upright, RGB) and returns true; otherwise returns false with a short
   reason in *error ("truncated", "not a PNG, JPEG, GIF or WebP picture, nor a PCX",
   "a BMP picture, not a PCX; ...",
   "12000 x 9000 pixels, more than the 50,000,000 accepted", "not enough
   memory for a 8000 x 6000 picture", ...), and *photo is left empty;
   running out of memory is such a failure, never an exception.  Refuses pictures with more than `max_pixels`
   pixels before allocating them.  With `fit`, the decoder may read the
   picture reduced, as far as fit_reduction in fit.h allows for that mode
   (JPEG by its DCT scaling, WebP by libwebp's scaler, most PNGs by
   block means as their rows come), so *photo may be
   smaller than the file's picture, whose upright size file_width and
   file_height keep; the bound is still on the file's size.  Thread-safe:
   no global state. */
bool decode_photo(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                  std::int64_t max_pixels = photo_max_pixels, std::optional<FitMode> fit = std::nullopt);

/* Reads the whole of a regular file into *bytes (at most
   photo_max_file_bytes).  False with the reason in *error: the system's
   text, "is a folder", "not a regular file", "empty", "too large", "not
   enough memory". */
bool read_photo_file(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error);
