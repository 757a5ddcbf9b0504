/* palette_file.h - the palette of a game engine's or a paint program's
   file, as harnex builds engine tables from it.

   The forms read, each recognised by its content unless one is forced:

     pcx    a 256-colour PCX picture: the 768 bytes after the 12 marker
            at its end (8-bit)
     raw    768 bytes of 8-bit RGB (Doom's PLAYPAL first palette, Quake's
            palette.lmp); a whole PLAYPAL of 14 x 768 = 10,752 bytes gives
            its first palette; forced, any multiple of 768 does
     vga6   the raw sizes with 6-bit channels (0..63); only when forced,
            as its bytes are also an 8-bit palette
     wad    an IWAD or PWAD: its PLAYPAL lump's first palette
     build  Build's PALETTE.DAT: 768 bytes of 6-bit RGB, the shade count
            n, n x 256 shade bytes and 65,536 translucency bytes, known by
            exactly that size
     jasc   JASC-PAL text, LF or CRLF lines
     gpl    a GIMP palette, with its name, column and comment lines
     act    Adobe's colour table: 768 bytes, or 772 with the big-endian
            colour count and transparent index after them
     png    an indexed PNG's PLTE chunk (every chunk's CRC checked up to
            it; the image itself is not decoded)

   Pure but for read_palette_file, which only reads the one file. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "generator/engine_table.h"

enum class PaletteFileFormat { detect, pcx, raw, vga6, wad, build, jasc, gpl, act, png };

/* The --palette-format names above: true with *out set for one of them,
   false for anything else ("detect" is not a name). */
bool parse_palette_file_format(const std::string& name, PaletteFileFormat* out);

/* The name parse_palette_file_format takes for `format` ("detect" for
   detect), and the words for a message ("a raw 8-bit palette"). */
const char* palette_file_format_name(PaletteFileFormat format);
const char* palette_file_format_words(PaletteFileFormat format);

/* The palette held by the `size` bytes at `data`, read as `forced`, or as
   the form its content shows when `forced` is detect.  True with *palette
   filled (count and depth as the file gives them) and *found set to the
   form read.  False with *error saying what the bytes looked like and
   why they hold no palette of that form (a truncated chunk, a CRC that
   does not match, a count out of range, a WAD without PLAYPAL and the
   lumps it has), *palette and *found unchanged. */
bool palette_from_bytes(const std::uint8_t* data, std::size_t size, PaletteFileFormat forced, EnginePalette* palette,
                        PaletteFileFormat* found, std::string* error);

/* Reads the file `path` whole (file_bytes.h's read_input_file: only a
   regular file, not empty, not too large) and calls palette_from_bytes.
   False with *error saying why, without the path. */
bool read_palette_file(const std::string& path, PaletteFileFormat forced, EnginePalette* palette,
                       PaletteFileFormat* found, std::string* error);
