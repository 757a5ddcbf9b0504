/* photo_orientation.cpp - the orientation a photo file records, for the
   page's importer, which gets its pixels decoded by the browser as stored.

   JPEG only, read the way the JPEG decoder reads it: the APP1 markers
   before the first scan in file order, the first one holding an EXIF
   orientation other than 1 deciding.  Every other file counts as upright. */
#include "importer/orientation.h"

namespace {

/* A JPEG marker's two-byte big-endian length, which counts itself. */
std::size_t segment_length(const std::uint8_t* at) { return std::size_t{at[0]} << 8 | at[1]; }

}  // namespace

int photo_orientation(const std::uint8_t* file, std::size_t size) {
    if (size < 3 || file[0] != 0xFF || file[1] != 0xD8 || file[2] != 0xFF) return 1;
    std::size_t at = 2;
    while (true) {
        /* As the decoder finds the next marker: bytes up to an 0xFF are
           skipped, and so are fill bytes; 0xFF 0x00 is no marker. */
        while (true) {
            while (at < size && file[at] != 0xFF) ++at;
            while (at < size && file[at] == 0xFF) ++at;
            if (at >= size) return 1;
            if (file[at] != 0x00) break;
            ++at;
        }
        const std::uint8_t marker = file[at++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;   /* no length */
        if (marker == 0xD9 || marker == 0xDA || size - at < 2) return 1;       /* end, or the scan */
        const std::size_t length = segment_length(file + at);
        if (length < 2 || length > size - at) return 1;
        if (marker == 0xE1) {
            int found = exif_orientation(file + at + 2, length - 2);
            if (found != 1) return found;
        }
        at += length;
    }
}
