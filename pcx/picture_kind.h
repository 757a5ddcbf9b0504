/* picture_kind.h - what a picture file is, from its first bytes and, for a
   PCX, its header: the one place the programs learn it from, so a demo
   refusal, a generator warning and an importer refusal all say the same
   thing of the same file.

   Pure: reads only the bytes handed to it. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pcx/pcx_decode.h"

enum class PictureKind { empty, pcx, png, jpeg, gif, webp, bmp, tiff, other };

/* The header fields of a PCX file that say what it holds. */
struct PcxHeader {
    int width = 0;             /* x_max - x_min + 1 */
    int height = 0;            /* y_max - y_min + 1 */
    int bits_per_pixel = 0;    /* per plane */
    int planes = 0;
    int bytes_per_line = 0;    /* per plane, padding included */
    int encoding = 0;          /* 1: run-length encoded, 0: stored */
    int version = 0;
};

struct PictureFacts {
    PictureKind kind = PictureKind::empty;
    PcxHeader pcx;             /* meaningful when kind is pcx */
    bool palette_block = false; /* the byte 769 from the end is 12, as a 256-colour PCX has */
};

/* The facts of a file of `file_size` bytes whose first `head_size` bytes
   (at least the first 128 when the file has them) are at `head`, and
   whose byte 769 from the end is `palette_marker` (-1 when the file is
   shorter).  A file is a PCX when it holds a whole header with ZSoft's
   mark (10), a known version (0, 2, 3, 4 or 5) and encoding 0 or 1, and a
   size of at least one pixel. */
PictureFacts picture_facts(const std::uint8_t* head, std::size_t head_size, std::int64_t file_size,
                           int palette_marker);

/* picture_facts of the file a decode went over. */
PictureFacts picture_facts(const PcxDecodeResult& decoded);

/* What the programs read as a picture of their own: a PCX of 320 x 200
   pixels, 8 bits in one plane, with a 256-colour palette block. */
bool is_screen_picture(const PictureFacts& facts);

/* A PCX of 8 bits in one plane with its palette block: a palette the
   shade table can be built from, whatever the size. */
bool has_256_colour_palette(const PictureFacts& facts);

/* The format's usual name: "PCX", "PNG", "JPEG", "GIF", "WebP", "BMP",
   "TIFF"; "" for empty and other. */
const char* picture_kind_name(PictureKind kind);

/* The depth of a PCX as a person would name it: bits per pixel in all
   planes, and the planes when more than one: "24-bit, 3 planes", "8-bit",
   "4-bit, 4 planes". */
std::string pcx_depth_text(const PcxHeader& header);

/* What the file is, to follow its name in a message:
     "is a 640 x 480 PCX picture"
     "is a 640 x 480 PCX picture (24-bit, 3 planes), not a 256-colour one"
     "is a 320 x 200 PCX picture without a 256-colour palette"
     "is a 320 x 200, 256-colour PCX picture"
     "is a JPEG picture, not a PCX" (PNG, GIF, WebP, BMP, TIFF alike)
     "is not a PCX picture"
     "is empty" */
std::string picture_kind_text(const PictureFacts& facts);
