/* orientation.h - the EXIF orientation tag and turning a photo upright.

   Cameras store the sensor's rows as they come and record how to hold the
   picture in tag 0x0112 of the EXIF block (JPEG marker APP1, "Exif\0\0"
   then a TIFF header).  The reader is bounded: it looks only inside the
   block it is given and at the first directory's entries. */
#pragma once

#include <cstddef>
#include <cstdint>

#include "importer/photo.h"

/* The orientation (1..8) recorded in an APP1 marker's contents (`size`
   bytes from "Exif\0\0" on).  1 (upright) when the block is not EXIF, is
   malformed or holds no valid orientation.  Reads nothing outside. */
int exif_orientation(const std::uint8_t* app1, std::size_t size);

/* The orientation (1..8) the photo file of `size` bytes at `file` records;
   1 when it records none or is no photo.  Reads nothing outside. */
int photo_orientation(const std::uint8_t* file, std::size_t size);

/* The photo as it is meant to be seen: orientation 1 returns it as it is,
   2..8 mirror and/or turn it (5..8 swap width and height).  Any other
   value counts as 1. */
Photo turn_upright(const Photo& photo, int orientation);
