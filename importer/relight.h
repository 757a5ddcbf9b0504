/* relight.h - the relief made again for a picture already imported.

   An import's height picture comes from the fitted picture (or a height
   photo) with the relief and the smoothing alone; the colour picture and
   the table come from the palette.  So a change of relief or smoothing
   needs only the fitted picture kept from the import: the heights remade
   from it are byte for byte those a whole import with the new settings
   writes, and the colour picture and the table stay as they were (their
   palette is the one made for the import's own heights). */
#pragma once

#include <cstddef>
#include <cstdint>

#include "importer/import.h"
#include "machine/mode13.h"

/* The size of ImportResult::fitted: 320 x 200 8-bit sRGB RGB. */
constexpr std::size_t fitted_picture_bytes = mode13_pixels * 3;

/* Fills result->height and result->height_file from `fitted`
   (fitted_picture_bytes, as ImportResult::fitted holds it) with
   settings.relief and settings.smoothing, as import_photo makes them when
   no height photo is given; nothing else in *result changes.  Reads
   `fitted` and `settings` only. */
void remake_heights(const std::uint8_t* fitted, const ImportSettings& settings, ImportResult* result);
