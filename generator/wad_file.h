/* wad_file.h - Doom's WAD files: finding a lump in one, making a PWAD.

   A WAD is a 12-byte header ("IWAD" or "PWAD", the lump count and the
   directory's offset, both int32 little-endian), the lumps' bytes, and a
   directory of 16-byte entries (offset, size, an 8-byte name padded with
   NULs).  Pure: only the bytes handed over are read. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/* Whether the bytes start with "IWAD" or "PWAD" (four bytes at least). */
bool looks_like_wad(const std::uint8_t* data, std::size_t size);

/* The last lump named `name` (up to 8 characters, compared without case,
   as the engines load the last of equal names) in the WAD of `size`
   bytes at `data`.  True with *lump and *lump_size pointing into `data`.
   False with *error saying why: not a WAD, a header or directory that
   runs past the file's end, a lump that does, or no lump of that name
   (then naming the name looked for and the lumps the WAD has, the first
   few of them). */
bool find_wad_lump(const std::uint8_t* data, std::size_t size, const char* name, const std::uint8_t** lump,
                   std::size_t* lump_size, std::string* error);

/* One lump to put in a WAD: `name` up to 8 characters. */
struct WadLump {
    std::string name;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

/* A PWAD holding `lumps` in order: the header, the lumps' bytes, then the
   directory; a lump's name stored as given, padded with NULs.  Assumes
   every name has 1..8 characters. */
std::vector<std::uint8_t> make_pwad(const std::vector<WadLump>& lumps);
