/* pcx_encode.h - an 8-bit picture as the bytes of a PCX file.

   One plane of 8 bits, run-length encoded per line (lines padded to an
   even number of bytes), then the palette marker and 256 palette entries,
   in the format of pcx_format.h.  Each 6-bit DAC value is stored by
   pcx_dac_to_file, so pcx_decode reads the DAC values back exactly and
   other tools show the real colours.  Pure: no files, no global state, so
   the snapshot, the tools and the photo importer share it. */
#pragma once

#include <cstdint>
#include <vector>

/* Reads width * height indices of `pixels` (row stride `width`) and the
   256 entries of `palette_6bit` (only each value's low 6 bits count).
   Returns the whole file; the header's window is (0, 0)..(width - 1,
   height - 1) and its resolution fields say 320 x 200.  Assumes width and
   height are 1..65535. */
std::vector<std::uint8_t> encode_pcx_picture(const std::uint8_t* pixels, int width, int height,
                                             const std::uint8_t palette_6bit[256][3]);
