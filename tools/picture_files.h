/* picture_files.h - writing the project's pictures as PCX files. */
#pragma once

#include <cstdint>
#include <string>

/* Encodes a 320 x 200 picture with `palette` and writes it whole to
   `folder`/`name`.  On failure prints "TOOL: reason" to standard error and
   returns false. */
bool write_picture(const char* tool, const std::string& folder, const char* name, const std::uint8_t* pixels,
                   const std::uint8_t palette[256][3]);

/* The grey palette a height picture is shown with: entry i is i / 4. */
void make_grey_palette(std::uint8_t palette[256][3]);
