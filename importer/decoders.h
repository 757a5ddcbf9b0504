/* decoders.h - one decoder per file format, behind decode_photo.

   Each reads exactly `size` bytes of `data`, checks the picture's size
   against `max_pixels` from its header before allocating pixels, and on
   success leaves 8-bit sRGB RGB in *photo (transparency over black; as
   stored, not yet turned upright, except by the JPEG decoder).  The pixels
   are held once, in photo->rgb, which may keep room for a fourth byte a
   pixel when the file has transparency (it was decoded as RGBA and
   flattened in place; a PNG read row by row holds only its reduced
   pixels).  On failure: false, a short reason in *error,
   *photo untouched; running out of memory, in the decoder's own buffer or
   inside the library, is one of those failures ("not enough memory for a
   W x H picture"), never an exception.  Given a `fit`, a decoder may read
   the picture reduced as fit_reduction (fit.h) allows; one that does says the file's
   size in file_width and file_height (upright from the JPEG decoder,
   which turns the picture; as stored from the others).  Decoders that do
   not reduce leave those 0 and decode_photo fills them in.

   Where the memory is bounded: the JPEG decoder reduces with the DCT
   (1/2 to 1/8 each way), so its pixels are the reduced picture alone, a
   progressive file's coefficients aside (libjpeg keeps them at full size
   until the last scan).  The WebP decoder has libwebp scale while it
   decodes, so only the reduced pixels are held, besides the decoder's
   few rows.  The PNG decoder, given a fit that allows a reduction, reads
   a file of 8 bits or fewer a sample, in sRGB (an sRGB chunk, sRGB's
   gamma or none) and not interlaced row by row into block means of the
   reduced size (block_reduce.h), so its pixels too are the reduced
   picture alone, besides one row.  It holds the whole picture for the
   rest: an interlaced file's passes each cover the whole picture, so no
   row is finished before the last pass; 16-bit samples and a gamma of
   the file's own are converted by libpng's simplified reading, which
   hands over only the whole picture.  The GIF decoder holds the whole
   picture: giflib's DGifSlurp reads every frame's pixels at full size
   before the first is laid out, so it has no reduced path.  The steps they share after
   decoding (the size bound, transparency over black) stand alone, for
   pixels decoded elsewhere. */
#pragma once

#include "importer/photo.h"
#include "process/number_text.h"

/* The PNG decoder, like the WebP one, is told whether the picture will
   be turned (`swapped`) so that its reduction is reckoned on the upright
   shape. */
bool decode_png(const std::uint8_t* data, std::size_t size, std::optional<FitMode> fit, bool swapped, Photo* photo,
                std::string* error, std::int64_t max_pixels);
/* The JPEG decoder alone turns the picture by `orientation` (1..8, as
   photo_orientation gives it) while decoding, row by row. */
bool decode_jpeg(const std::uint8_t* data, std::size_t size, int orientation, std::optional<FitMode> fit, Photo* photo,
                 std::string* error, std::int64_t max_pixels);
bool decode_gif(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                std::int64_t max_pixels);
/* The WebP decoder is told whether the picture will be turned
   (`swapped`: orientation 5..8) so that its reduction is reckoned on the
   upright shape. */
bool decode_webp(const std::uint8_t* data, std::size_t size, std::optional<FitMode> fit, bool swapped, Photo* photo,
                 std::string* error, std::int64_t max_pixels);

/* Any PCX picture of 1, 2 or 4 bits in one plane, 1 bit in up to four
   planes (the colours of the header, or the EGA's when it has none; one
   bit in one plane is black and white), 8 bits in one plane with its
   256-colour palette (the file's 8-bit values) or 24 bits in three planes,
   of any size within `max_pixels`, read as its header describes it (not
   as the demo's loader does; is_demo_picture in import.h says when the
   demo reads it as it is).  Needs no
   library, so the page has it too.  Refusals say what the file is: "not
   a PCX picture", "a JPEG picture, not a PCX", "a PCX picture of 8
   bits a pixel in 2 planes, which quorvel-import does not read (...)", "truncated (12 of
   its 200 rows)", ... */
bool decode_pcx_photo(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                      std::int64_t max_pixels);

/* "W x H pixels, more than the N accepted" when width * height exceeds
   max_pixels, "0 x 0 pixels" style text for an empty picture; empty when
   the size is fine. */
std::string picture_size_problem(std::int64_t width, std::int64_t height, std::int64_t max_pixels);

/* "not enough memory for a W x H picture" (without a size when width or
   height is not known yet, 0). */
std::string out_of_memory_problem(std::int64_t width, std::int64_t height);

/* Sets photo->width and height and makes photo->rgb width * height *
   channels bytes (contents unspecified).  When the memory cannot be had:
   false, out_of_memory_problem in *error, *photo as it was. */
bool allocate_pixels(Photo* photo, int width, int height, int channels, std::string* error);

/* Lays RGBA (straight alpha, sRGB) over black in linear light, in place:
   the first width * height * 3 bytes of `pixels` become RGB. */
void flatten_alpha_over_black(std::uint8_t* pixels, std::size_t count);
