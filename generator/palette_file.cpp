/* palette_file.cpp - every palette form harnex reads, each from its bytes. */
#include "generator/palette_file.h"

#include <cstring>
#include <vector>

#include "generator/file_bytes.h"
#include "generator/indexed_png.h"
#include "generator/wad_file.h"
#include "pcx/picture_kind.h"

namespace {

// Turns a file's bytes into an EnginePalette, in the form the caller forces or else the one
// recognise() finds in the content. palette_from_bytes() settles the form and hands the bytes to
// the matching reader, which checks them and ends in fill(). A reader that rejects its input
// leaves the reason in *error and returns false, and that answer goes up unchanged. Nothing is
// remembered between calls; read_palette_file() takes the same path after loading the file.
struct FormatName {
    PaletteFileFormat format;
    const char* name;
    const char* words;
};

// One row for each form, searched from the top by the three lookups near the end of the file. A
// new form needs a row here, a case in palette_from_bytes() and, if it can be told from its
// content, a test in recognise().
const FormatName format_names[] = {
    {PaletteFileFormat::detect, "detect", "a palette file"},
    {PaletteFileFormat::pcx, "pcx", "a 256-colour PCX picture"},
    {PaletteFileFormat::raw, "raw", "a raw 8-bit palette"},
    {PaletteFileFormat::vga6, "vga6", "a raw 6-bit VGA palette"},
    {PaletteFileFormat::wad, "wad", "a WAD's PLAYPAL"},
    {PaletteFileFormat::build, "build", "Build's PALETTE.DAT"},
    {PaletteFileFormat::jasc, "jasc", "a JASC-PAL palette"},
    {PaletteFileFormat::gpl, "gpl", "a GIMP palette"},
    {PaletteFileFormat::act, "act", "an Adobe colour table"},
    {PaletteFileFormat::png, "png", "an indexed PNG's palette"},
};

// 256 colours of 3 bytes. The readers' local rgb arrays have this size too, so no count above 256
// may reach fill().
constexpr std::size_t palette_bytes = 768;
// 14 palettes one after another, 10,752 bytes.
constexpr std::size_t playpal_bytes = 14 * palette_bytes;
// The parts of a PALETTE.DAT whose size does not vary: palette, 2-byte shade count and a
// 65,536-byte table, 66,306 bytes together.
constexpr std::size_t build_fixed_bytes = palette_bytes + 2 + 65536;

std::string count_text(std::size_t n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

std::string bytes_text(std::size_t n) { return count_text(n, "byte"); }

/* `count` colours of 3 bytes at `rgb` into *palette. */
void fill(EnginePalette* palette, const std::uint8_t* rgb, int count, int bits) {
    *palette = EnginePalette{};
    // The reset above clears what an earlier palette held, so a short one leaves no old colours
    // behind its count. The bytes are copied as they are: with bits 6 the channels stay 0..63 and
    // are not scaled.
    palette->count = count;
    palette->bits = bits;
    std::memcpy(palette->rgb, rgb, std::size_t(count) * 3);
}

/* The first channel above 63 in 768 bytes, or -1: a 6-bit palette has none. */
int first_above_6_bits(const std::uint8_t* rgb) {
    for (std::size_t i = 0; i < palette_bytes; ++i)
        if (rgb[i] > 63) return int(i);
    // The caller tests for >= 0, since 0 is a real position: the red of colour 0.
    return -1;
}

// Returns false so that a reader can set the message and fail in a single return statement.
bool refuse(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

// Shared by the raw 6-bit and Build forms. The position found is a byte index, so dividing by 3
// gives the colour: byte 100 belongs to colour 33. One channel above 63 rejects the whole palette
// rather than being clipped.
bool six_bit(const std::uint8_t* rgb, const char* what, EnginePalette* palette, std::string* error) {
    int above = first_above_6_bits(rgb);
    if (above >= 0)
        return refuse(error, std::string(what) + " with a channel above 63 (colour " + std::to_string(above / 3) +
                                 " has " + std::to_string(rgb[above]) + "), so not 6-bit");
    fill(palette, rgb, 256, 6);
    return true;
}

// A form named by the user allows more sizes than a detected one: 1,536 bytes pass as two palettes
// when forced but not otherwise. However many palettes the file holds, the first 768 bytes are the
// ones used.
bool read_raw(const std::uint8_t* data, std::size_t size, bool forced, int bits, EnginePalette* palette,
              std::string* error) {
    const char* what = bits == 6 ? "a raw 6-bit palette" : "a raw 8-bit palette";
    bool fits =
        forced ? size >= palette_bytes && size % palette_bytes == 0 : size == palette_bytes || size == playpal_bytes;
    if (!fits)
        return refuse(error, std::string("not ") + what + " (" + bytes_text(size) +
                                 "; one is 768 bytes, or a whole PLAYPAL of 10,752" +
                                 (forced ? ", or any multiple of 768)" : ")"));
    if (bits == 6) return six_bit(data, what, palette, error);
    fill(palette, data, 256, 8);
    return true;
}

// The total size is the only evidence for this form, so it must match exactly. With 32 shades that
// is 66,306 + 32 x 256 = 74,498 bytes.
bool build_size(const std::uint8_t* data, std::size_t size) {
    // Must come first: it guarantees that the two count bytes after the palette exist.
    if (size < build_fixed_bytes) return false;
    // Low byte first, unlike the count in an Adobe table.
    std::size_t shades = std::size_t(data[palette_bytes]) | std::size_t(data[palette_bytes + 1]) << 8;
    return size == build_fixed_bytes + shades * 256;
}

bool read_build(const std::uint8_t* data, std::size_t size, EnginePalette* palette, std::string* error) {
    if (!build_size(data, size)) {
        // For the message alone: the count the file claims, or the letter n when the file ends
        // before it, so that the formula still reads well.
        std::string shades =
            size >= palette_bytes + 2
                ? std::to_string(std::size_t(data[palette_bytes]) | std::size_t(data[palette_bytes + 1]) << 8)
                : std::string("n");
        return refuse(error, "not Build's PALETTE.DAT (" + bytes_text(size) + "; one of " + shades +
                                 " shades is 768 + 2 + " + shades + " x 256 + 65,536 bytes)");
    }
    return six_bit(data, "a Build PALETTE.DAT", palette, error);
}

bool read_act(const std::uint8_t* data, std::size_t size, EnginePalette* palette, std::string* error) {
    if (size != palette_bytes && size != palette_bytes + 4)
        return refuse(error, "not an Adobe colour table (" + bytes_text(size) + "; one is 768 or 772 bytes)");
    // A 768-byte table carries no count and so has all 256 colours.
    int count = 256;
    if (size == palette_bytes + 4) {
        // High byte first: 0 and 16 mean 16 colours, 1 and 0 mean 256. The last two of the four
        // extra bytes are not looked at.
        count = data[palette_bytes] << 8 | data[palette_bytes + 1];
        if (count < 1 || count > 256)
            return refuse(error, "an Adobe colour table whose count of colours is " + std::to_string(count) +
                                     " (it must be 1 to 256)");
    }
    fill(palette, data, count, 8);
    return true;
}

bool read_pcx(const std::uint8_t* data, std::size_t size, EnginePalette* palette, std::string* error) {
    // The marker is the 769th byte from the end. A file too short to have one gives -1, which no
    // byte can equal and which the message below reports as missing.
    const int marker = size >= palette_bytes + 1 ? data[size - palette_bytes - 1] : -1;
    PictureFacts facts = picture_facts(data, size, std::int64_t(size), marker);
    if (facts.kind != PictureKind::pcx) {
        std::string kind = picture_kind_name(facts.kind);
        return refuse(error, "not a PCX picture" + (kind.empty() ? std::string() : " (it is a " + kind + " picture)"));
    }
    // Checked after the kind, because these fields mean something only in a PCX header, and before
    // the marker, so that a picture of the wrong depth is refused for its depth rather than for a
    // lacking palette.
    if (facts.pcx.bits_per_pixel != 8 || facts.pcx.planes != 1)
        return refuse(error, "a PCX picture of " + std::to_string(facts.pcx.bits_per_pixel) + " bits per pixel in " +
                                 std::to_string(facts.pcx.planes) + " planes, not a 256-colour one (8 in 1)");
    if (marker != 12)
        return refuse(error, "a PCX picture without a 256-colour palette (the byte before its last 768 is " +
                                 (marker < 0 ? std::string("missing") : std::to_string(marker)) + ", not 12)");
    // The marker test above has shown that at least 769 bytes exist, so stepping back 768 from the
    // end stays inside the data.
    fill(palette, data + size - palette_bytes, 256, 8);
    return true;
}

bool read_wad(const std::uint8_t* data, std::size_t size, EnginePalette* palette, std::string* error) {
    const std::uint8_t* lump = nullptr;
    std::size_t lump_size = 0;
    // find_wad_lump() is given error and reports its own failures, so no message is added here.
    if (!find_wad_lump(data, size, "PLAYPAL", &lump, &lump_size, error)) return false;
    if (lump_size < palette_bytes)
        return refuse(
            error, "a WAD whose PLAYPAL lump is " + bytes_text(lump_size) + ", shorter than one palette (768 bytes)");
    // The first palette of the lump; whatever follows it is ignored.
    fill(palette, lump, 256, 8);
    return true;
}

/* Text lines, LF or CRLF, the last one with or without its end. */
std::vector<std::string> text_lines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Empty lines are kept, so an index into the result plus 1 is the line number an
            // editor shows. The error messages rely on that.
            lines.push_back(line);
            line.clear();
        } else {
            line += char(data[i]);
        }
    }
    // The last line has no LF to trigger the trimming above, so its CR goes here. If nothing is
    // left, no line is added.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// An empty string is blank too, since the search then finds nothing.
bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

/* Up to `most` whole numbers 0..`limit` separated by spaces or tabs at
   the start of `line`; what follows the last is in *rest.  The count read. */
int numbers(const std::string& line, int most, int limit, int* values, std::string* rest) {
    // Blanks are skipped before a number but not after the last one, so when all `most` are read,
    // *rest is empty or starts with a space or tab. After an early stop it may start inside a
    // number, so callers test the count before they look at it.
    std::size_t at = 0;
    int n = 0;
    while (n < most) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t start = at;
        int value = 0;
        // Stopping once the value passes the limit keeps a long run of digits from overflowing
        // int. With limit 255, "25600" goes 2, 25, 256 and stops there.
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && value <= limit)
            value = value * 10 + (line[at++] - '0');
        if (at == start || value > limit) break;
        // A number must end at a blank or the line's end: "12abc" is not read as 12, and "1.5" is
        // not read as 1.
        if (at < line.size() && line[at] != ' ' && line[at] != '\t') break;
        values[n++] = value;
    }
    *rest = line.substr(at);
    return n;
}

// Three values 0..255, the colour line both text forms share; each caller decides what may follow
// them.
int channels(const std::string& line, int* rgb, std::string* rest) { return numbers(line, 3, 255, rgb, rest); }

bool read_jasc(const std::uint8_t* data, std::size_t size, EnginePalette* palette, std::string* error) {
    std::vector<std::string> lines = text_lines(data, size);
    // The whole line must match, though recognise() looks only at the start. A file beginning
    // "JASC-PAL2" is therefore sent here and refused with this message.
    if (lines.empty() || lines[0] != "JASC-PAL")
        return refuse(error, "not a JASC-PAL palette (its first line is not JASC-PAL)");
    if (lines.size() < 3) return refuse(error, "a truncated JASC-PAL palette (no version and colour count lines)");
    if (lines[1] != "0100")
        return refuse(error, "a JASC-PAL palette of version \"" + lines[1] + "\" (harnex reads 0100)");
    int count_value[1] = {0};
    std::string rest;
    // The short-circuit order matters: count_value and rest are judged once a number was read.
    // Anything but blanks after it is refused, as is a count of 0.
    if (numbers(lines[2], 1, 256, count_value, &rest) < 1 || !blank(rest) || count_value[0] < 1)
        return refuse(error,
                      "a JASC-PAL palette whose colour count line \"" + lines[2] + "\" is not a number from 1 to 256");
    const int count = count_value[0];
    // Three heading lines come before the colours. Blank lines at the end are not counted as
    // colours by the loop below, while a blank line among the colours still counts and then fails
    // as not three numbers.
    std::size_t given = lines.size() - 3;
    while (given > 0 && blank(lines[3 + given - 1])) --given;
    // Also what makes the loop below stay in bounds: from here on, lines[3 + i] exists for every i
    // below count.
    if (given < std::size_t(count))
        return refuse(error, "a truncated JASC-PAL palette (" + count_text(given, "colour line") + " of the " +
                                 std::to_string(count) + " its count says)");
    if (given > std::size_t(count))
        return refuse(error, "a JASC-PAL palette with " + count_text(given, "colour line") + ", more than the " +
                                 std::to_string(count) + " its count says");
    std::uint8_t rgb[palette_bytes] = {};
    for (int i = 0; i < count; ++i) {
        int c[3];
        if (channels(lines[3 + i], c, &rest) != 3 || !blank(rest))
            return refuse(error, "a JASC-PAL palette whose line " + std::to_string(4 + i) + " \"" + lines[3 + i] +
                                     "\" is not three numbers from 0 to 255");
        for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = std::uint8_t(c[k]);
    }
    fill(palette, rgb, count, 8);
    return true;
}

// This form states no count, so the colours are counted as they come. Headings and comments are
// skipped wherever they stand, not just at the top.
bool read_gpl(const std::uint8_t* data, std::size_t size, EnginePalette* palette, std::string* error) {
    std::vector<std::string> lines = text_lines(data, size);
    if (lines.empty() || lines[0] != "GIMP Palette")
        return refuse(error, "not a GIMP palette (its first line is not \"GIMP Palette\")");
    std::uint8_t rgb[palette_bytes] = {};
    int count = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The blank test must stay first: it ensures that the search for the first other character
        // succeeds before its result is used as an index.
        if (blank(line) || line[line.find_first_not_of(" \t")] == '#' || line.rfind("Name:", 0) == 0 ||
            line.rfind("Columns:", 0) == 0)
            continue;
        int c[3];
        std::string rest;
        // For "255 128 0 Orange" the channels are 255, 128 and 0, and rest is " Orange". The name
        // is dropped.
        if (channels(line, c, &rest) != 3 || !(rest.empty() || rest[0] == ' ' || rest[0] == '\t'))
            return refuse(error, "a GIMP palette whose line " + std::to_string(i + 1) + " \"" + line +
                                     "\" is not three numbers from 0 to 255 and a name");
        // Tested before the write, so the 257th colour is refused while the array is still within
        // its 768 bytes. Comments after the 256th do no harm.
        if (count == 256) return refuse(error, "a GIMP palette of more than 256 colours");
        for (int k = 0; k < 3; ++k) rgb[count * 3 + k] = std::uint8_t(c[k]);
        ++count;
    }
    if (count == 0) return refuse(error, "a GIMP palette without a colour");
    fill(palette, rgb, count, 8);
    return true;
}

// PNG stores its lengths and CRCs with the high byte first. The casts come before the shifts so
// that a top byte of 128 or more is not shifted into an int's sign.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

const std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Walks the chunks from the signature to PLTE and stops there, so the image data is neither
// decoded nor checked.
bool read_png(const std::uint8_t* data, std::size_t size, EnginePalette* palette, std::string* error) {
    if (size < 8 || std::memcmp(data, png_signature, 8) != 0)
        return refuse(error, "not a PNG (it does not start with PNG's signature)");
    std::size_t at = 8;
    // Stays -1 until IHDR has been read, which is how the loop knows whether the first chunk is
    // still to come.
    int colour_type = -1;
    for (;;) {
        // 12 bytes are the least a chunk takes: length, type and CRC of 4 each. As `at` does not
        // pass size, the subtraction cannot wrap.
        if (size - at < 12) return refuse(error, "a truncated PNG (it ends before its PLTE chunk)");
        const std::uint32_t length = be32(data + at);
        const std::string type(reinterpret_cast<const char*>(data + at + 4), 4);
        // Compared with what remains rather than added to `at`, so that a huge length cannot wrap
        // round and pass. The CRC below reads the body and 4 bytes after it, and so depends on
        // this test.
        if (length > size - at - 12)
            return refuse(error,
                          "a truncated PNG (its " + type + " chunk of " + bytes_text(length) + " runs past its end)");
        const std::uint8_t* body = data + at + 8;
        // Computed from the type onward, hence 4 bytes more than the body. A chunk's content is
        // used only after this matches.
        if (png_crc32(data + at + 4, length + 4) != be32(body + length))
            return refuse(error, "a damaged PNG (its " + type + " chunk's CRC does not match)");
        if (colour_type < 0 && type != "IHDR") return refuse(error, "a damaged PNG (its first chunk is not IHDR)");
        if (type == "IHDR") {
            if (length != 13) return refuse(error, "a damaged PNG (its IHDR chunk is not 13 bytes)");
            // Byte 9 follows width and height, 4 bytes each, and the bit depth.
            colour_type = body[9];
            if (colour_type != 3)
                return refuse(error, "a PNG of colour type " + std::to_string(colour_type) +
                                         ", not an indexed one (type 3), so it has no palette of its own");
        } else if (type == "PLTE") {
            if (length == 0 || length % 3 != 0 || length > palette_bytes)
                return refuse(error, "a damaged PNG (its PLTE chunk is " + bytes_text(length) +
                                         ", not 3 bytes for each of 1 to 256 colours)");
            // PLTE may hold fewer than 256 colours: 48 bytes give a count of 16.
            fill(palette, body, int(length / 3), 8);
            return true;
        } else if (type == "IDAT" || type == "IEND") {
            return refuse(error, "a damaged indexed PNG (no PLTE chunk before its " + type + ")");
        }
        // Other chunks are stepped over. Each step is at least 12 bytes, so the loop ends at PLTE
        // or at a refusal.
        at += 12 + length;
    }
}

bool starts_with(const std::uint8_t* data, std::size_t size, const char* text) {
    // The length is compared before the bytes, so a file shorter than the text is not read past
    // its end.
    std::size_t n = std::strlen(text);
    return size >= n && std::memcmp(data, text, n) == 0;
}

/* The form the content shows, or detect when it shows none. */
PaletteFileFormat recognise(const std::uint8_t* data, std::size_t size) {
    // Forms with a signature come first, those known by size alone later. vga6 is not among the
    // answers: a raw file whose channels all lie below 64 is taken as 8-bit unless the user names
    // the form.
    if (starts_with(data, size, "JASC-PAL")) return PaletteFileFormat::jasc;
    if (starts_with(data, size, "GIMP Palette")) return PaletteFileFormat::gpl;
    if (size >= 8 && std::memcmp(data, png_signature, 8) == 0) return PaletteFileFormat::png;
    if (looks_like_wad(data, size)) return PaletteFileFormat::wad;
    /* A PCX of a raw palette's size is still a picture when its palette
       block is there; a raw palette that merely starts like a PCX header
       has no such marker. */
    const int marker = size >= palette_bytes + 1 ? data[size - palette_bytes - 1] : -1;
    const bool pcx = picture_facts(data, size, std::int64_t(size), marker).kind == PictureKind::pcx;
    if (pcx && marker == 12) return PaletteFileFormat::pcx;
    if (size == palette_bytes || size == playpal_bytes) return PaletteFileFormat::raw;
    if (size == palette_bytes + 4) return PaletteFileFormat::act;
    if (build_size(data, size)) return PaletteFileFormat::build;
    // A PCX header without the marker, on a file whose size fits no other form. Answering pcx lets
    // read_pcx() say what is wrong with the picture, instead of the general message for unknown
    // content.
    if (pcx) return PaletteFileFormat::pcx;
    return PaletteFileFormat::detect;
}

// Words the refusal when recognise() finds nothing, adding the picture's kind if one is known, so
// that a user who passed an ordinary image learns why it failed.
std::string unknown_content(const std::uint8_t* data, std::size_t size) {
    const int marker = size >= palette_bytes + 1 ? data[size - palette_bytes - 1] : -1;
    std::string kind = picture_kind_name(picture_facts(data, size, std::int64_t(size), marker).kind);
    return "not a palette harnex knows (" + bytes_text(size) + (kind.empty() ? "" : ", a " + kind + " picture") +
           "; it reads a PCX picture, a raw palette of 768 or 10,752 bytes, a WAD, Build's PALETTE.DAT, "
           "JASC-PAL, a GIMP .gpl, an Adobe .act or an indexed PNG; --palette-format names the form)";
}

}  // namespace

// "detect" has a row in the table but is not accepted as a name here; it fails like an unknown
// one. *out is left alone on failure.
bool parse_palette_file_format(const std::string& name, PaletteFileFormat* out) {
    for (const FormatName& f : format_names)
        if (f.format != PaletteFileFormat::detect && name == f.name) {
            *out = f.format;
            return true;
        }
    return false;
}

const char* palette_file_format_name(PaletteFileFormat format) {
    for (const FormatName& f : format_names)
        if (f.format == format) return f.name;
    // A fallback for a value without a row, so the caller gets a usable string and not a null
    // pointer.
    return "detect";
}

const char* palette_file_format_words(PaletteFileFormat format) {
    for (const FormatName& f : format_names)
        if (f.format == format) return f.words;
    return "a palette file";
}

bool palette_from_bytes(const std::uint8_t* data, std::size_t size, PaletteFileFormat forced, EnginePalette* palette,
                        PaletteFileFormat* found, std::string* error) {
    // Checked before any reader sees the data, and needed although read_input_file() refuses empty
    // files too, because callers may pass bytes of their own.
    if (size == 0) return refuse(error, "an empty file, not a palette");
    const PaletteFileFormat format = forced == PaletteFileFormat::detect ? recognise(data, size) : forced;
    const bool is_forced = forced != PaletteFileFormat::detect;
    // The readers fill this local copy, so a refusal leaves the caller's *palette and *found as
    // they were.
    EnginePalette read;
    bool ok = false;
    switch (format) {
    case PaletteFileFormat::detect: return refuse(error, unknown_content(data, size));
    case PaletteFileFormat::pcx: ok = read_pcx(data, size, &read, error); break;
    case PaletteFileFormat::raw: ok = read_raw(data, size, is_forced, 8, &read, error); break;
    // Passed as forced whatever is_forced says, since this form is reached only when the user
    // names it; any multiple of 768 bytes is then accepted.
    case PaletteFileFormat::vga6: ok = read_raw(data, size, true, 6, &read, error); break;
    case PaletteFileFormat::wad: ok = read_wad(data, size, &read, error); break;
    case PaletteFileFormat::build: ok = read_build(data, size, &read, error); break;
    case PaletteFileFormat::jasc: ok = read_jasc(data, size, &read, error); break;
    case PaletteFileFormat::gpl: ok = read_gpl(data, size, &read, error); break;
    case PaletteFileFormat::act: ok = read_act(data, size, &read, error); break;
    case PaletteFileFormat::png: ok = read_png(data, size, &read, error); break;
    }
    if (!ok) return false;
    *palette = read;
    *found = format;
    return true;
}

bool read_palette_file(const std::string& path, PaletteFileFormat forced, EnginePalette* palette,
                       PaletteFileFormat* found, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!read_input_file(path, &bytes, error)) return false;
    // The bytes can go when this returns, since fill() has copied the colours out of them. Both
    // calls put their reason in the same *error, without the path.
    return palette_from_bytes(bytes.data(), bytes.size(), forced, palette, found, error);
}
