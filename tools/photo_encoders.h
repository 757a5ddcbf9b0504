/* photo_encoders.h - small PNG, JPEG, GIF, WebP and PCX files made in memory,
   for the importer's tests and their fixture tool.

   Plain wrappers over the encoders of the same libraries the importer
   decodes with.  Pixels are 8-bit RGB (or RGBA where said), rows top to
   bottom without padding. */
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include "pcx/pcx_encode.h"
#include "pcx/pcx_format.h"

namespace photo_encoders {

using Bytes = std::vector<std::uint8_t>;

/* PNG of `channels` 1 (grey), 3 (RGB) or 4 (RGBA), 8 bits each. */
inline Bytes png(const std::uint8_t* pixels, int width, int height, int channels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = channels == 1 ? PNG_FORMAT_GRAY : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) return {};
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) return {};
    out.resize(size);
    return out;
}

/* The TIFF block of an EXIF APP1 marker holding only the orientation. */
inline Bytes exif_orientation_block(int orientation, bool big_endian) {
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](unsigned v) {
        if (big_endian) b.push_back(v >> 8), b.push_back(v & 0xFF);
        else b.push_back(v & 0xFF), b.push_back(v >> 8);
    };
    auto u32 = [&](std::uint32_t v) {
        if (big_endian) u16(v >> 16), u16(v & 0xFFFF);
        else u16(v & 0xFFFF), u16(v >> 16);
    };
    b.push_back(big_endian ? 'M' : 'I');
    b.push_back(big_endian ? 'M' : 'I');
    u16(42);
    u32(8);
    u16(2);                            /* two entries: a resolution tag, then the orientation */
    u16(0x011A), u16(5), u32(1), u32(0);
    u16(0x0112), u16(3), u32(1), u16(static_cast<unsigned>(orientation)), u16(0);
    u32(0);
    return b;
}

struct JpegSink {
    jpeg_error_mgr errors;
    std::jmp_buf jump;
};

inline void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegSink*>(info->err)->jump, 1); }

/* JPEG of RGB pixels (or grey when `grey`; progressive when asked), with
   an APP1 marker holding `app1` when it is not empty. */
inline Bytes jpeg(const std::uint8_t* pixels, int width, int height, int quality, const Bytes& app1 = {},
                  bool grey = false, bool progressive = false) {
    jpeg_compress_struct info{};
    JpegSink sink{};
    info.err = jpeg_std_error(&sink.errors);
    sink.errors.error_exit = jpeg_fail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    Bytes grey_row(static_cast<std::size_t>(width));
    if (setjmp(sink.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (!app1.empty()) jpeg_write_marker(&info, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* row = pixels + std::size_t(info.next_scanline) * width * 3;
        if (grey) {
            for (int x = 0; x < width; ++x) grey_row[x] = row[3 * x];
            row = grey_row.data();
        }
        JSAMPROW r = const_cast<JSAMPROW>(row);
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

inline int gif_write(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

/* GIF of RGB pixels with at most 256 distinct colours (more: empty
   result).  Pixels equal to `transparent` (when not null) are written
   transparent; `interlaced` sends the rows in the interlaced order. */
inline Bytes gif(const std::uint8_t* pixels, int width, int height, bool interlaced = false,
                 const std::uint8_t* transparent = nullptr) {
    std::map<std::uint32_t, int> index;
    std::vector<GifColorType> colours;
    std::vector<GifPixelType> indices(std::size_t(width) * height);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        std::uint32_t key = pixels[3 * i] << 16 | pixels[3 * i + 1] << 8 | pixels[3 * i + 2];
        auto found = index.find(key);
        if (found == index.end()) {
            if (colours.size() == 256) return {};
            found = index.emplace(key, static_cast<int>(colours.size())).first;
            colours.push_back({pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]});
        }
        indices[i] = static_cast<GifPixelType>(found->second);
    }
    while (colours.size() < 2 || (colours.size() & (colours.size() - 1))) colours.push_back({0, 0, 0});
    Bytes out;
    int error = 0;
    GifFileType* g = EGifOpen(&out, gif_write, &error);
    if (!g) return {};
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    EGifPutScreenDesc(g, width, height, 8, 0, map);
    if (transparent) {
        std::uint32_t key = transparent[0] << 16 | transparent[1] << 8 | transparent[2];
        GraphicsControlBlock control{};
        control.TransparentColor = index.count(key) ? index[key] : -1;
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    EGifPutImageDesc(g, 0, 0, width, height, interlaced, nullptr);
    static const int first_row[4] = {0, 4, 2, 1}, row_step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int y = interlaced ? first_row[pass] : 0; y < height; y += interlaced ? row_step[pass] : 1)
            EGifPutLine(g, &indices[std::size_t(y) * width], width);
    EGifCloseFile(g, &error);
    GifFreeMapObject(map);
    return out;
}

/* Lossless WebP of RGB (channels 3) or RGBA (channels 4) pixels. */
inline Bytes webp(const std::uint8_t* pixels, int width, int height, int channels) {
    std::uint8_t* encoded = nullptr;
    std::size_t size = channels == 4 ? WebPEncodeLosslessRGBA(pixels, width, height, width * 4, &encoded)
                                     : WebPEncodeLosslessRGB(pixels, width, height, width * 3, &encoded);
    Bytes out(encoded, encoded + size);
    WebPFree(encoded);
    return out;
}

/* PCX of 24 bits in three planes: each line holds the red, green and blue
   planes in turn, each padded to an even length and run-length encoded on
   its own, as paint programs write them. */
inline Bytes pcx24(const std::uint8_t* pixels, int width, int height) {
    const int line_bytes = (width + 1) & ~1;
    Bytes out(pcx_header_size, 0);
    auto put16 = [&](std::size_t at, int v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    out[pcx_manufacturer_at] = pcx_manufacturer_zsoft;
    out[pcx_version_at] = pcx_version_256_colours;
    out[pcx_encoding_at] = pcx_encoding_run_length;
    out[pcx_bits_per_pixel_at] = 8;
    put16(pcx_x_max_at, width - 1);
    put16(pcx_y_max_at, height - 1);
    out[pcx_planes_at] = 3;
    put16(pcx_bytes_per_line_at, line_bytes);
    out[pcx_palette_info_at] = pcx_palette_info_colour;
    std::vector<std::uint8_t> plane(line_bytes);
    for (int y = 0; y < height; ++y)
        for (int c = 0; c < 3; ++c) {
            for (int x = 0; x < line_bytes; ++x)
                plane[x] = x < width ? pixels[(std::size_t(y) * width + x) * 3 + c] : 0;
            for (int x = 0; x < line_bytes;) {
                int run = 1;
                while (x + run < line_bytes && run < pcx_longest_run && plane[x + run] == plane[x]) ++run;
                if (run > 1 || pcx_is_run(plane[x])) out.push_back(pcx_run_byte(run));
                out.push_back(plane[x]);
                x += run;
            }
        }
    return out;
}

/* PCX of 8 bits in one plane with a 256-colour palette: each pixel the
   nearest of a 6 x 6 x 6 colour cube (entries 0..215). */
inline Bytes pcx8(const std::uint8_t* pixels, int width, int height) {
    std::uint8_t palette[256][3] = {};
    for (int i = 0; i < 216; ++i) {
        palette[i][0] = static_cast<std::uint8_t>(i / 36 * 63 / 5);
        palette[i][1] = static_cast<std::uint8_t>(i / 6 % 6 * 63 / 5);
        palette[i][2] = static_cast<std::uint8_t>(i % 6 * 63 / 5);
    }
    std::vector<std::uint8_t> indices(std::size_t(width) * height);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        auto level = [&](int c) { return (pixels[3 * i + c] * 5 + 127) / 255; };
        indices[i] = static_cast<std::uint8_t>(level(0) * 36 + level(1) * 6 + level(2));
    }
    return encode_pcx_picture(indices.data(), width, height, palette);
}

}  // namespace photo_encoders
