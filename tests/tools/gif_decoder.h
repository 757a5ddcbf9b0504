/* gif_decoder.h - a small GIF reader of the tests' own, apart from giflib,
   so the recorder's files are checked by a decoder that shares nothing
   with the encoder that wrote them.

   decode_gif() reads a whole file: the screen, the colour tables, the
   graphic control extensions (delay, disposal, transparent index), the
   NETSCAPE2.0 loop count and every image (LZW, interlaced or not), and
   composes each image over the canvas as a viewer shows it, giving one
   frame per image: the palette index and the colour of every screen
   pixel.  Header-only, so the tools and the unit tests include it alone. */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct DecodedGifFrame {
    std::vector<std::uint8_t> indices;   /* width x height, the index last drawn there */
    std::vector<std::uint8_t> rgb;       /* width x height x 3 */
    int delay = 0;                       /* centiseconds */
    int disposal = 0;
    int left = 0, top = 0, width = 0, height = 0;   /* the rectangle stored */
    bool local_colours = false;
};

struct DecodedGif {
    int width = 0, height = 0;
    bool has_loop = false;
    int loop_count = -1;                 /* NETSCAPE2.0's; 0: for ever */
    std::vector<std::uint8_t> global_colours;   /* 3 bytes an entry */
    std::vector<DecodedGifFrame> frames;
};

namespace gif_decoder_detail {

struct Reader {
    const std::vector<std::uint8_t>& data;
    std::size_t at = 0;
    bool failed = false;
    int byte() {
        if (at >= data.size()) {
            failed = true;
            return 0;
        }
        return data[at++];
    }
    int word() {
        int lo = byte();
        return lo | (byte() << 8);
    }
    /* Data sub-blocks up to the terminator, concatenated. */
    std::vector<std::uint8_t> blocks() {
        std::vector<std::uint8_t> out;
        for (int n; (n = byte()) != 0 && !failed;)
            for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(byte()));
        return out;
    }
};

/* The LZW stream of one image into `count` indices; false on a bad code. */
inline bool lzw_decode(const std::vector<std::uint8_t>& stream, int min_size, std::size_t count,
                       std::vector<std::uint8_t>* out, std::string* error) {
    if (min_size < 2 || min_size > 8) {
        *error = "LZW minimum code size " + std::to_string(min_size);
        return false;
    }
    const int clear = 1 << min_size, end = clear + 1;
    std::vector<int> prefix(4096), suffix(4096), length(4096);
    for (int i = 0; i < clear; ++i) {
        prefix[i] = -1;
        suffix[i] = i;
        length[i] = 1;
    }
    int size = min_size + 1, next = clear + 2, previous = -1;
    std::size_t bit = 0;
    std::vector<std::uint8_t> string;
    out->clear();
    while (true) {
        if (bit + size > stream.size() * 8) {
            *error = "the LZW stream ends without its end code";
            return false;
        }
        int code = 0;
        for (int i = 0; i < size; ++i, ++bit) code |= ((stream[bit / 8] >> (bit % 8)) & 1) << i;
        if (code == clear) {
            size = min_size + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end) break;
        if (code > next || (code == next && previous < 0)) {
            *error = "LZW code " + std::to_string(code) + " not yet defined";
            return false;
        }
        int first;
        if (code < next) {
            string.resize(length[code]);
            for (int c = code, i = length[code] - 1; i >= 0; c = prefix[c], --i) string[i] = static_cast<std::uint8_t>(suffix[c]);
            first = string[0];
        } else {
            /* The code being defined: the previous string and its own first byte. */
            string.resize(length[previous] + 1);
            for (int c = previous, i = length[previous] - 1; i >= 0; c = prefix[c], --i)
                string[i] = static_cast<std::uint8_t>(suffix[c]);
            string.back() = string[0];
            first = string[0];
        }
        out->insert(out->end(), string.begin(), string.end());
        if (previous >= 0 && next < 4096) {
            prefix[next] = previous;
            suffix[next] = first;
            length[next] = length[previous] + 1;
            ++next;
            if (next == (1 << size) && size < 12) ++size;
        }
        previous = code;
    }
    if (out->size() < count) {
        *error = "the image holds " + std::to_string(out->size()) + " pixels, not " + std::to_string(count);
        return false;
    }
    out->resize(count);
    return true;
}

}  // namespace gif_decoder_detail

/* False with the reason in *error when `data` is not a GIF this reader
   takes. */
inline bool decode_gif(const std::vector<std::uint8_t>& data, DecodedGif* gif, std::string* error) {
    using gif_decoder_detail::Reader;
    Reader r{data};
    *gif = DecodedGif{};
    if (data.size() < 13 || (std::memcmp(data.data(), "GIF89a", 6) != 0 && std::memcmp(data.data(), "GIF87a", 6) != 0)) {
        *error = "no GIF signature";
        return false;
    }
    r.at = 6;
    gif->width = r.word();
    gif->height = r.word();
    const int flags = r.byte();
    const int background = r.byte();
    r.byte();
    auto colour_table = [&](int table_flags) {
        std::vector<std::uint8_t> table(3u << ((table_flags & 7) + 1));
        for (auto& v : table) v = static_cast<std::uint8_t>(r.byte());
        return table;
    };
    if (flags & 0x80) gif->global_colours = colour_table(flags);
    const std::size_t pixels = static_cast<std::size_t>(gif->width) * gif->height;
    std::vector<std::uint8_t> canvas_indices(pixels, static_cast<std::uint8_t>(background));
    std::vector<std::uint8_t> canvas_rgb(pixels * 3, 0);
    int delay = 0, disposal = 0, transparent = -1;
    while (!r.failed) {
        const int kind = r.byte();
        if (kind == 0x3B) return true;
        if (kind == 0x21) {
            const int label = r.byte();
            std::vector<std::uint8_t> body = r.blocks();
            if (label == 0xF9 && body.size() >= 4) {
                disposal = (body[0] >> 2) & 7;
                delay = body[1] | (body[2] << 8);
                transparent = (body[0] & 1) ? body[3] : -1;
            } else if (label == 0xFF && body.size() >= 14 && std::memcmp(body.data(), "NETSCAPE2.0", 11) == 0 &&
                       body[11] == 1) {
                gif->has_loop = true;
                gif->loop_count = body[12] | (body[13] << 8);
            }
            continue;
        }
        if (kind != 0x2C) {
            *error = "unexpected block 0x" + std::to_string(kind);
            return false;
        }
        DecodedGifFrame frame;
        frame.left = r.word();
        frame.top = r.word();
        frame.width = r.word();
        frame.height = r.word();
        const int image_flags = r.byte();
        std::vector<std::uint8_t> colours = gif->global_colours;
        if (image_flags & 0x80) {
            colours = colour_table(image_flags);
            frame.local_colours = true;
        }
        const int min_size = r.byte();
        std::vector<std::uint8_t> stream = r.blocks();
        if (r.failed) break;
        if (frame.left + frame.width > gif->width || frame.top + frame.height > gif->height) {
            *error = "an image outside the screen";
            return false;
        }
        std::vector<std::uint8_t> image;
        const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
        if (!gif_decoder_detail::lzw_decode(stream, min_size, count, &image, error)) return false;
        /* Interlaced rows come in four passes. */
        std::vector<int> row_of(frame.height);
        if (image_flags & 0x40) {
            int n = 0;
            for (int pass = 0; pass < 4; ++pass)
                for (int y = (pass == 0 ? 0 : pass == 1 ? 4 : pass == 2 ? 2 : 1); y < frame.height;
                     y += (pass == 0 || pass == 1 ? 8 : pass == 2 ? 4 : 2))
                    row_of[n++] = y;
        } else {
            for (int y = 0; y < frame.height; ++y) row_of[y] = y;
        }
        const std::vector<std::uint8_t> before_indices = canvas_indices, before_rgb = canvas_rgb;
        for (int i = 0; i < frame.height; ++i)
            for (int x = 0; x < frame.width; ++x) {
                const int index = image[static_cast<std::size_t>(i) * frame.width + x];
                if (index == transparent) continue;
                if (static_cast<std::size_t>(index) * 3 + 2 >= colours.size()) {
                    *error = "index " + std::to_string(index) + " outside the colour table";
                    return false;
                }
                const std::size_t p = static_cast<std::size_t>(frame.top + row_of[i]) * gif->width + frame.left + x;
                canvas_indices[p] = static_cast<std::uint8_t>(index);
                for (int c = 0; c < 3; ++c) canvas_rgb[p * 3 + c] = colours[static_cast<std::size_t>(index) * 3 + c];
            }
        frame.indices = canvas_indices;
        frame.rgb = canvas_rgb;
        frame.delay = delay;
        frame.disposal = disposal;
        gif->frames.push_back(std::move(frame));
        /* What the next image is drawn over. */
        const DecodedGifFrame& shown = gif->frames.back();
        if (disposal == 2) {
            for (int y = shown.top; y < shown.top + shown.height; ++y)
                for (int x = shown.left; x < shown.left + shown.width; ++x) {
                    const std::size_t p = static_cast<std::size_t>(y) * gif->width + x;
                    canvas_indices[p] = static_cast<std::uint8_t>(background);
                    for (int c = 0; c < 3; ++c) canvas_rgb[p * 3 + c] = 0;
                }
        } else if (disposal == 3) {
            canvas_indices = before_indices;
            canvas_rgb = before_rgb;
        }
        delay = disposal = 0;
        transparent = -1;
    }
    *error = "the file ends before its trailer";
    return false;
}
