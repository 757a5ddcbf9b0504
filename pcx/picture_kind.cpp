/* picture_kind.cpp - first bytes and the PCX header, read once. */
#include "pcx/picture_kind.h"

#include <cstring>
#include <string_view>

#include "machine/mode13.h"
#include "pcx/pcx_format.h"

namespace {

// Sorts a file into a kind by its leading bytes, trying the PCX header first and then a table of
// signatures, and words the outcome for messages. picture_facts gathers what is known into a
// PictureFacts, and the predicates and text functions work from that alone, without the file's
// bytes. The predicates build on each other: a screen picture is a 256-colour one of the right
// size. A signature is compared only when the bytes at hand reach its end, so a short head fails
// to match instead of being read past.
bool starts_with(const std::uint8_t* data, std::size_t size, std::string_view magic, std::size_t at = 0) {
    return size >= at + magic.size() && std::memcmp(data + at, magic.data(), magic.size()) == 0;
}

// The result is an int of 0..65535, so subtracting two of them can go negative instead of
// wrapping.
int le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// Writes *header only when every test has passed, so a refused file leaves the caller's defaults
// in place.
bool read_pcx_header(const std::uint8_t* head, std::size_t size, PcxHeader* header) {
    if (size < pcx_header_size || head[pcx_manufacturer_at] != pcx_manufacturer_zsoft) return false;
    const int version = head[pcx_version_at], encoding = head[pcx_encoding_at];
    if ((version != 0 && (version < 2 || version > 5)) || encoding > 1) return false;
    // Both corners are inside the picture, hence the + 1: 0 to 319 is 320 columns. A maximum below
    // its minimum gives 0 or less and is refused below.
    const int width = le16(head + pcx_x_max_at) - le16(head + pcx_x_min_at) + 1;
    const int height = le16(head + pcx_y_max_at) - le16(head + pcx_y_min_at) + 1;
    if (width < 1 || height < 1) return false;
    *header = PcxHeader{width, height, head[pcx_bits_per_pixel_at], head[pcx_planes_at],
                        le16(head + pcx_bytes_per_line_at), encoding, version};
    return true;
}

/* The other formats a person may hand over under a .pcx name. */
struct OtherFormat {
    PictureKind kind;
    const char* name;
    std::string_view magic;
    std::string_view second_magic;   /* or empty */
    std::size_t second_at;
};
// RIFF also opens other kinds of file, so WebP needs its second mark at byte 8 and thus at least
// 12 bytes. The TIFF marks contain a zero byte, so their length is given; without it "MM\0*" would
// be cut to "MM" and match far too much.
const OtherFormat other_formats[] = {
    {PictureKind::png, "PNG", "\x89PNG\r\n\x1a\n", "", 0},
    {PictureKind::jpeg, "JPEG", "\xFF\xD8\xFF", "", 0},
    {PictureKind::gif, "GIF", "GIF87a", "", 0},
    {PictureKind::gif, "GIF", "GIF89a", "", 0},
    {PictureKind::webp, "WebP", "RIFF", "WEBP", 8},
    {PictureKind::bmp, "BMP", "BM", "", 0},
    {PictureKind::tiff, "TIFF", std::string_view("II*\0", 4), "", 0},
    {PictureKind::tiff, "TIFF", std::string_view("MM\0*", 4), "", 0},
};

// The pointer leads into the static table, so it stays valid; null means that no signature
// matched.
const OtherFormat* other_format(const std::uint8_t* head, std::size_t size) {
    for (const OtherFormat& f : other_formats)
        if (starts_with(head, size, f.magic) && starts_with(head, size, f.second_magic, f.second_at))
            return &f;
    return nullptr;
}

std::string size_text(const PcxHeader& h) { return std::to_string(h.width) + " x " + std::to_string(h.height); }

}  // namespace

PictureFacts picture_facts(const std::uint8_t* head, std::size_t head_size, std::int64_t file_size,
                           int palette_marker) {
    PictureFacts facts;
    if (file_size <= 0 || head_size == 0) return facts;
    // Set before the kind is known, so it can be true for a file that is no PCX;
    // has_256_colour_palette tests the kind as well.
    facts.palette_block = palette_marker == pcx_palette_marker;
    if (read_pcx_header(head, head_size, &facts.pcx)) {
        facts.kind = PictureKind::pcx;
        return facts;
    }
    const OtherFormat* format = other_format(head, head_size);
    facts.kind = format ? format->kind : PictureKind::other;
    return facts;
}

PictureFacts picture_facts(const PcxDecodeResult& decoded) {
    return picture_facts(decoded.header, decoded.header_bytes, decoded.file_size, decoded.palette_marker);
}

const char* picture_kind_name(PictureKind kind) {
    if (kind == PictureKind::pcx) return "PCX";
    // Formats with two rows carry the same name in both, so the first match will do.
    for (const OtherFormat& f : other_formats)
        if (f.kind == kind) return f.name;
    return "";
}

bool has_256_colour_palette(const PictureFacts& facts) {
    return facts.kind == PictureKind::pcx && facts.pcx.bits_per_pixel == 8 && facts.pcx.planes == 1 &&
           facts.palette_block;
}

bool is_screen_picture(const PictureFacts& facts) {
    return has_256_colour_palette(facts) && facts.pcx.width == mode13_width && facts.pcx.height == mode13_height;
}

std::string pcx_depth_text(const PcxHeader& h) {
    std::string text = std::to_string(h.bits_per_pixel * h.planes) + "-bit";
    if (h.planes != 1) text += ", " + std::to_string(h.planes) + " planes";
    return text;
}

std::string picture_kind_text(const PictureFacts& facts) {
    switch (facts.kind) {
    case PictureKind::empty: return "is empty";
    case PictureKind::other: return "is not a PCX picture";
    case PictureKind::pcx: break;
    default: return std::string("is a ") + picture_kind_name(facts.kind) + " picture, not a PCX";
    }
    // The tests go from depth to palette to size, and the first that fails picks the message. A
    // 640 x 480 file of 3 planes is described by its depth, even if it has no palette block
    // either. Once the first two have passed, is_screen_picture can fail only on the size.
    const PcxHeader& h = facts.pcx;
    if (h.bits_per_pixel != 8 || h.planes != 1)
        return "is a " + size_text(h) + " PCX picture (" + pcx_depth_text(h) + "), not a 256-colour one";
    if (!facts.palette_block) return "is a " + size_text(h) + " PCX picture without a 256-colour palette";
    if (!is_screen_picture(facts)) return "is a " + size_text(h) + " PCX picture";
    return "is a " + size_text(h) + ", 256-colour PCX picture";
}
