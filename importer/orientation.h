/* orientation.h - how a photo file says to hold the picture, and turning
   the pixels upright in place.

   Cameras store the sensor's rows as they come and record how to hold the
   picture in EXIF tag 0x0112 (a TIFF directory).  One reader decides for
   every build: the native decoders and the page (which decodes with the
   browser, without the browser's own orientation) both ask
   photo_orientation, so a photo is turned the same way everywhere.  The
   rules follow what Chromium shows (checked with createImageBitmap and
   imageOrientation 'from-image'), except that a WebP's EXIF chunk is
   obeyed, which Chromium ignores:

   - JPEG: the first APP1 segment before the first scan whose contents start
     "Exif\0" (the sixth byte, normally 0, is not looked at) holds the TIFF
     block from its seventh byte on.  Only that first EXIF segment counts:
     when it records no valid orientation the photo is upright, whatever a
     later one says.  Other APP1 segments (XMP) are passed over.
   - PNG: an eXIf chunk before the first IDAT, holding the TIFF block itself.
   - WebP: the first EXIF chunk of an extended file, the TIFF block itself.
   - GIF and anything else: upright.

   Every reader is bounded: it looks only inside the bytes it is given and
   at the first directory's entries, and takes only a SHORT of count 1 with
   a value 1..8. */
#pragma once

#include <cstddef>
#include <cstdint>

#include "importer/photo.h"

/* The orientation (1..8) the photo file `file` (`size` bytes, a whole PNG,
   JPEG, GIF or WebP file as read from disk) records by the rules above;
   1 (upright) when it records none or the record is malformed.  Reads
   nothing outside the `size` bytes; no allocation, no global state. */
int photo_orientation(const std::uint8_t* file, std::size_t size);

/* The orientation recorded in a JPEG APP1 segment's contents (`size`
   bytes from "Exif\0" on); 1 when the block is not EXIF, is malformed or
   holds no valid orientation.  Reads nothing outside. */
int exif_orientation(const std::uint8_t* app1, std::size_t size);

/* The same turn for a decoder that hands over its rows one at a time:
   writes the stored row `y` (`width` RGB pixels at `row`) of a `width` x
   `height` picture where it belongs in `upright`, the whole turned
   picture's RGB buffer (height x width for 5..8).  Any orientation
   outside 2..8 counts as 1.  Writes width pixels of `upright` only. */
void place_row_upright(const std::uint8_t* row, int y, int width, int height, int orientation,
                       std::uint8_t* upright);

/* Turns the photo as it is meant to be seen, in place: orientation 1 (and
   any value outside 2..8) leaves it untouched; 2..8 mirror and/or turn it,
   5..8 also swapping width and height.  No second picture is made: the
   transposing orientations (5..8) take one bit a pixel of bookkeeping
   besides, and throw std::bad_alloc, the photo untouched, when even that
   cannot be had. */
void turn_upright(Photo* photo, int orientation);
