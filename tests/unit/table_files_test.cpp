/* The files harnex writes beside a table: a PWAD read back by its own
   directory, and an indexed PNG decoded by libpng, pixel by pixel. */
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "generator/indexed_png.h"
#include "generator/wad_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(TableFiles, PwadLumpsAreFoundAsWritten) {
    // The three-byte lump has an odd length and the last lump is empty, so a wrong offset or size
    // in the directory shows up when the lumps are read back.
    const Bytes colormap(34 * 256, 5), other(3, 9), empty;
    Bytes wad = make_pwad({{"COLORMAP", colormap.data(), colormap.size()},
                           {"X", other.data(), other.size()},
                           {"EMPTY", empty.data(), 0}});
    // A 12-byte header, the lump bytes without padding and 16 directory bytes per lump: 12 + 8704
    // + 3 + 48 = 8767.
    ASSERT_EQ(wad.size(), 12 + colormap.size() + other.size() + 3 * 16);
    EXPECT_EQ(std::memcmp(wad.data(), "PWAD\3\0\0\0", 8), 0);
    const struct {
        const char* name;
        const Bytes* data;
    } lumps[] = {{"COLORMAP", &colormap}, {"colormap", &colormap}, {"X", &other}, {"EMPTY", &empty}};
    // Names match without regard to case, so "colormap" must find COLORMAP. An empty lump counts
    // as found, with size 0.
    for (const auto& l : lumps) {
        SCOPED_TRACE(l.name);
        const std::uint8_t* lump = nullptr;
        std::size_t size = 0;
        std::string error;
        ASSERT_TRUE(find_wad_lump(wad.data(), wad.size(), l.name, &lump, &size, &error)) << error;
        EXPECT_EQ(Bytes(lump, lump + size), *l.data);
    }
    const std::uint8_t* lump = nullptr;
    std::size_t size = 0;
    std::string error;
    // COLORMA is a prefix of COLORMAP, so the whole name has to be compared. The message lists the
    // lumps in directory order.
    EXPECT_FALSE(find_wad_lump(wad.data(), wad.size(), "COLORMA", &lump, &size, &error));
    EXPECT_NE(error.find("a PWAD without a COLORMA lump (looked for COLORMA among its 3 lumps: COLORMAP, X, EMPTY)"),
              std::string::npos)
        << error;
}

// The two lumps differ in both length and content, so taking the offset of one with the size of
// the other fails as well.
TEST(TableFiles, TheLastLumpOfANameIsTheOneFound) {
    const Bytes first(4, 1), second(6, 2);
    Bytes wad = make_pwad({{"PLAYPAL", first.data(), first.size()}, {"PLAYPAL", second.data(), second.size()}});
    const std::uint8_t* lump = nullptr;
    std::size_t size = 0;
    std::string error;
    ASSERT_TRUE(find_wad_lump(wad.data(), wad.size(), "PLAYPAL", &lump, &size, &error));
    EXPECT_EQ(Bytes(lump, lump + size), second);
}

struct Decoded {
    png_uint_32 width = 0, height = 0;
    Bytes rgb;
    int colour_type = -1;
};

// The output format must be set before PNG_IMAGE_SIZE, which depends on it. Row stride 0 means
// tightly packed rows. EXPECT is used because ASSERT cannot leave a function that returns a value.
Decoded libpng_decode(const Bytes& png) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    image.format = PNG_FORMAT_RGB;
    d.width = image.width;
    d.height = image.height;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) << image.message;
    // Offset 25 is 8 signature bytes, 8 of chunk length and type, 8 of width and height and 1 of
    // bit depth. It is read from the raw file because the RGB output no longer shows it.
    if (png.size() > 25) d.colour_type = png[25]; /* IHDR's colour type byte */
    return d;
}

TEST(TableFiles, IndexedPngDecodesToItsPaletteColours) {
    const struct {
        int width, height, colours;
    } sizes[] = {{1, 1, 1}, {7, 3, 16}, {1024, 136, 256}, {512, 512, 256}}; /* the last two over 65,535 bytes */
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        Bytes palette(std::size_t(s.colours) * 3);
        // The first byte of entry k is 11k + 13 modulo 256, so all 256 colours differ and a wrong
        // index cannot pass unseen.
        for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t(i * 89 + 13);
        Bytes pixels(std::size_t(s.width) * s.height);
        // Without the i / 7 term the rows of the 1024-wide picture would be identical and swapped
        // rows would go unnoticed.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t((i * 131 + i / 7) % s.colours);
        const Decoded d = libpng_decode(indexed_png(s.width, s.height, pixels.data(), palette.data(), s.colours));
        // A wrong size has to stop the test here, since the loop below indexes the decoded bytes
        // by the expected pixel count.
        ASSERT_EQ(d.width, png_uint_32(s.width));
        ASSERT_EQ(d.height, png_uint_32(s.height));
        EXPECT_EQ(d.colour_type, 3);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(d.rgb[i * 3 + c], palette[pixels[i] * 3 + c]) << "pixel " << i;
    }
}

TEST(TableFiles, ChecksumsMatchTheirKnownValues) {
    /* The check values every CRC-32 and Adler-32 description gives. */
    const std::string digits = "123456789";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(digits.data());
    EXPECT_EQ(png_crc32(bytes, digits.size()), 0xCBF43926u);
    const std::string wiki = "Wikipedia";
    EXPECT_EQ(zlib_adler32(reinterpret_cast<const std::uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
    // Empty input gives the start values: 0 for the CRC after its final inversion, 1 for Adler-32.
    EXPECT_EQ(png_crc32(bytes, 0), 0u);
    EXPECT_EQ(zlib_adler32(bytes, 0), 1u);
}

}  // namespace
