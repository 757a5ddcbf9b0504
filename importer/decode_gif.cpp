/* decode_gif.cpp - the first picture of a GIF through giflib.

   Read record by record rather than slurped, so that nothing past the
   first picture is decoded and its size is checked before its pixels are.
   The picture is drawn on the logical screen; transparent pixels and the
   screen around a smaller picture stay black. */
#include <cstring>
#include <new>

#include <gif_lib.h>

#include "importer/decoders.h"

namespace {

// Decodes the first picture of a GIF held in memory. decode_gif opens giflib on a Source, which
// read_bytes serves as the library asks for data, and read_first_picture walks the records,
// remembering the transparent index until a picture comes. Sizes and the colour table are checked
// before pixels are allocated, then each line is decoded and painted on the screen through that
// table. The result reaches the caller's Photo only after complete success.
struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

// giflib's read callback. `at` never passes `size`, so the subtraction cannot wrap; near the end
// fewer bytes than wanted are returned, which is how the library learns that the data has run out.
int read_bytes(GifFileType* gif, GifByteType* out, int wanted) {
    auto* source = static_cast<Source*>(gif->UserData);
    std::size_t n = wanted < 0 ? 0 : static_cast<std::size_t>(wanted);
    if (n > source->size - source->at) n = source->size - source->at;
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

// GifErrorString gives null for a code it does not know; then `what` stands alone.
std::string gif_problem(const char* what, int code) {
    if (code == D_GIF_ERR_NOT_ENOUGH_MEM) return out_of_memory_problem(0, 0);
    const char* text = GifErrorString(code);
    return std::string(what) + (text ? std::string(" (") + text + ")" : std::string());
}

/* Reads records up to and including the first picture.  False with the
   reason in *error. */
bool read_first_picture(GifFileType* gif, Photo* photo, std::string* error, std::int64_t max_pixels) {
    // -1 equals no colour index, so nothing is transparent until a graphic control block says so.
    // Such a block comes before its picture, and a later one replaces the value.
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            *error = gif_problem("damaged or truncated GIF picture", gif->Error);
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            *error = "a GIF file without any picture in it";
            return false;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* block;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                *error = gif_problem("damaged or truncated GIF picture", gif->Error);
                return false;
            }
            /* Graphic control: flags, delay (2 bytes), transparent index. */
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
            // The remaining sub-blocks have to be read up to the null that ends them, or the next
            // record type would be read from the middle of this extension.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    *error = gif_problem("damaged or truncated GIF picture", gif->Error);
                    return false;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            *error = gif_problem("damaged or truncated GIF picture", gif->Error);
            return false;
        }
        const GifImageDesc& desc = gif->Image;
        // A screen side given as 0 falls back to the picture's own side.
        int screen_w = gif->SWidth > 0 ? gif->SWidth : desc.Width;
        int screen_h = gif->SHeight > 0 ? gif->SHeight : desc.Height;
        std::string problem = picture_size_problem(screen_w, screen_h, max_pixels);
        // The picture may be larger than the screen it is drawn on, and the line buffer and the
        // decoding follow its size, so it is held to the limit too.
        if (problem.empty()) problem = picture_size_problem(desc.Width, desc.Height, max_pixels);
        if (!problem.empty()) {
            *error = problem;
            return false;
        }
        // The picture's own colour table takes precedence over the file's global one.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || !map->Colors) {
            *error = "a GIF picture without a colour table";
            return false;
        }
        /* A fresh buffer: every pixel starts black. */
        if (!allocate_pixels(photo, screen_w, screen_h, 3, error)) return false;
        std::vector<GifPixelType> line;
        try {
            line.resize(static_cast<std::size_t>(desc.Width));
        } catch (const std::bad_alloc&) {
            *error = out_of_memory_problem(screen_w, screen_h);
            return false;
        }
        /* Interlaced pictures send rows 0, 8, 16.., then 4, 12.., 2, 6.., 1, 3... */
        static const int first_row[4] = {0, 4, 2, 1}, row_step[4] = {8, 8, 4, 2};
        // With a height of 10, the four passes bring rows 0 8, then 4, then 2 6, then 1 3 5 7 9. A
        // pass whose first row lies past the height reads nothing.
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            int start = desc.Interlace ? first_row[pass] : 0, step = desc.Interlace ? row_step[pass] : 1;
            for (int r = start; r < desc.Height; r += step) {
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
                    *error = gif->Error == D_GIF_ERR_NOT_ENOUGH_MEM
                                 ? out_of_memory_problem(screen_w, screen_h)
                                 : gif_problem("damaged or truncated GIF picture", gif->Error);
                    return false;
                }
                int y = desc.Top + r;
                // The skip comes after DGifGetLine because the rows are one compressed stream: a
                // row off the screen must still be decoded to reach the next.
                if (y < 0 || y >= screen_h) continue;
                for (int c = 0; c < desc.Width; ++c) {
                    int x = desc.Left + c, index = line[static_cast<std::size_t>(c)];
                    // Skipped pixels keep the black of the fresh buffer. The index check also
                    // keeps the lookup within a table shorter than 256 colours.
                    if (x < 0 || x >= screen_w || index == transparent || index >= map->ColorCount) continue;
                    std::uint8_t* to = &photo->rgb[(std::size_t(y) * screen_w + x) * 3];
                    to[0] = map->Colors[index].Red;
                    to[1] = map->Colors[index].Green;
                    to[2] = map->Colors[index].Blue;
                }
            }
        }
        // Leaves at the first picture; later frames are not read.
        return true;
    }
}

}  // namespace

bool decode_gif(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                std::int64_t max_pixels) {
    // giflib keeps only a pointer to this, so it must live until DGifCloseFile.
    Source source{data, size, 0};
    int code = 0;
    GifFileType* gif = DGifOpen(&source, read_bytes, &code);
    if (!gif) {
        *error = gif_problem("not a readable GIF picture", code);
        return false;
    }
    // Filled instead of *photo, so that a failure halfway leaves the caller's picture as it was.
    Photo decoded;
    bool ok = read_first_picture(gif, &decoded, error, max_pixels);
    // Closed on success and failure alike. read_first_picture has put any message in *error by
    // now, as gif->Error is gone after this; the code from closing does not change the result.
    DGifCloseFile(gif, &code);
    if (ok) *photo = std::move(decoded);
    return ok;
}
