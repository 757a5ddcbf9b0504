/* import.h - a photo, or a picture the demo can already show, turned into
   the demo's three files.

   The colour picture "vf2.pcx" (the photo fitted to 320 x 200, in a
   palette made for lighting), the height picture "vf2bw.pcx" and the shade
   table "FOG.TBL", built by the toolkit's own table code from the palette
   exactly as the demo's loader reads it back from "vf2.pcx", so it is the
   table harnex writes for that picture. */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "importer/fit.h"
#include "importer/height_picture.h"
#include "importer/photo.h"
#include "toolkit/toolkit.h"

struct ImportSettings {
    FitMode fit = FitMode::crop;
    bool dither = false;
    double relief = default_relief;        /* height = 64 + relief * luma */
    double smoothing = default_smoothing;  /* Gaussian sigma in pixels */
    int threads = 0;                       /* 0: every core */
};

struct ImportResult {
    std::vector<std::uint8_t> fitted;      /* 320 x 200 8-bit sRGB RGB, the photo as placed */
    std::vector<std::uint8_t> colour;      /* 64,000 palette indices */
    std::vector<std::uint8_t> height;      /* 64,000 heights */
    Palette palette = {};                  /* 6-bit; entries 0 and 255 black */
    std::vector<std::uint8_t> colour_file; /* "vf2.pcx" */
    std::vector<std::uint8_t> height_file; /* "vf2bw.pcx" */
    std::vector<std::uint8_t> table_file;  /* "FOG.TBL", 65,535 bytes */
};

/* Called with the name of each step as it starts ("fitting", "building
   the palette", ...), for progress reports; may be null. */
using ImportProgress = void (*)(const char* step);

/* Makes all three files for `photo`; heights come from `height_photo`
   (fitted the same way) when it is not null, else from the photo itself.
   Reads its arguments; sets toolkit_state.palette to the table's palette
   and uses the display memory as make_blend_table does.  Both photos
   non-empty. */
void import_photo(const Photo& photo, const Photo* height_photo, const ImportSettings& settings,
                  ImportResult* result, ImportProgress progress = nullptr);

/* import_photo, giving up photo->rgb (emptied, its memory freed) once the
   picture is fitted, so that the decoded pixels are not held beside the
   palette's work; the photo's sizes stay.  The same files. */
void import_photo_freeing_pixels(Photo* photo, const Photo* height_photo, const ImportSettings& settings,
                                 ImportResult* result, ImportProgress progress = nullptr);

/* Whether the PCX file `file` is one the demo reads as its colour picture
   just as it is: a 320 x 200 PCX of 8 bits in one plane with its palette
   block (is_screen_picture, pcx/picture_kind.h), whose bytes the demo's
   loader decodes to exactly its 64,000 pixels.  Reads `file` only. */
bool is_demo_picture(const std::vector<std::uint8_t>& file);

/* The three files for a picture is_demo_picture accepts.  The colour
   picture is `file` itself, byte for byte, so the demo shows the same
   pixels in the same palette; `colour` and `palette` are what the demo's
   loader reads from it (entries 0..254 from the file, 255 black), and
   `fitted` those pixels in that palette as the screen shows it, 6-bit
   values widened to 8 bits by the DAC rule (vga_dac_to_8bit: 63 is 255).
   Heights come from `height_photo` (fitted by settings.fit) when it is not
   null, else from `fitted`, by make_height_picture with settings.relief
   and settings.smoothing; settings.fit and settings.dither do nothing to
   the colour picture.  The table is shade_table_for_picture(file), the
   table harnex writes for it.  Sets toolkit_state.palette as import_photo
   does. */
void import_demo_picture(const std::vector<std::uint8_t>& file, const Photo* height_photo,
                         const ImportSettings& settings, ImportResult* result, ImportProgress progress = nullptr);

/* The shade table harnex builds for the PCX file `colour_file`: its
   palette as load_pcx reads it (entries 0..254 from the file, 255 black),
   both blend tables and their interleave.  Writes 65,536 bytes to `shade`;
   sets toolkit_state.palette. */
void shade_table_for_picture(const std::vector<std::uint8_t>& colour_file, std::uint8_t* shade);

/* The height picture's file for 64,000 heights: a 320 x 200 PCX in the
   grey palette other viewers show it with (entry i is i / 4 in each gun),
   as every import writes "vf2bw.pcx".  Reads `height` only. */
std::vector<std::uint8_t> encode_height_file(const std::uint8_t* height);

/* Writes the three files into `folder` (created, with its parents, if
   missing) as one set (platform/durable_set.h): each replaces any file of
   the same name, ignoring case as the demo finds it, and either all three
   are replaced or none, the folder removed again if it was made for them;
   no temporary is left.  A quit request (quit.h) seen before all three
   are in leaves the old set.  A non-null `fitted_name` adds result.fitted
   under that exact name (case kept) to the same set.  False with the reason
   (naming the file or folder, and what the folder holds now) in *error. */
bool write_import_folder(const std::string& folder, const ImportResult& result, std::string* error,
                         const char* fitted_name = nullptr);
