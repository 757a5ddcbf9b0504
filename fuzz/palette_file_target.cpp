/* palette_file_target.cpp - fuzz target: every palette form, and WAD lumps.

   Each input is read as a palette by content and then forced as each
   form, out of a copy of exactly its size so AddressSanitizer sees any
   read past it.  A success must give 1 to 256 colours at 6 or 8 bits,
   6-bit channels no higher than 63, zero past the count, and the form
   asked for (or, by content, a form at all); a refusal must say why and
   leave the palette as it was.  Any lump find_wad_lump returns must lie
   inside the input. */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "generator/palette_file.h"
#include "generator/wad_file.h"

namespace {

const PaletteFileFormat forms[] = {
    PaletteFileFormat::detect, PaletteFileFormat::pcx,   PaletteFileFormat::raw,  PaletteFileFormat::vga6,
    PaletteFileFormat::wad,    PaletteFileFormat::build, PaletteFileFormat::jasc, PaletteFileFormat::gpl,
    PaletteFileFormat::act,    PaletteFileFormat::png,
};

void read_and_check(const std::uint8_t* data, std::size_t size, PaletteFileFormat forced) {
    EnginePalette palette;
    std::memset(palette.rgb, 0x5a, sizeof palette.rgb);
    palette.count = -7;
    PaletteFileFormat found = PaletteFileFormat::detect;
    std::string error;
    if (!palette_from_bytes(data, size, forced, &palette, &found, &error)) {
        FUZZ_CHECK(!error.empty(), "a refusal without a reason");
        FUZZ_CHECK(palette.count == -7 && palette.rgb[255][2] == 0x5a, "a refusal changed the palette");
        return;
    }
    FUZZ_CHECK(palette.count >= 1 && palette.count <= 256, "a colour count out of 1..256");
    FUZZ_CHECK(palette.bits == 6 || palette.bits == 8, "a depth other than 6 or 8 bits");
    FUZZ_CHECK(forced == PaletteFileFormat::detect ? found != PaletteFileFormat::detect : found == forced,
               "read as another form than asked");
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) {
            if (i >= palette.count) FUZZ_CHECK(palette.rgb[i][c] == 0, "a colour past the count is not zero");
            if (palette.bits == 6) FUZZ_CHECK(palette.rgb[i][c] <= 63, "a 6-bit channel above 63");
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t* copy = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(copy, data, size);
    for (PaletteFileFormat forced : forms) read_and_check(copy, size, forced);
    const std::uint8_t* lump = nullptr;
    std::size_t lump_size = 0;
    std::string error;
    for (const char* name : {"PLAYPAL", "COLORMAP"})
        if (find_wad_lump(copy, size, name, &lump, &lump_size, &error))
            FUZZ_CHECK(lump >= copy && lump_size <= size && std::size_t(lump - copy) <= size - lump_size,
                       "a lump outside the WAD");
    std::free(copy);
    return 0;
}
