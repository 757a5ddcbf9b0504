/* decode_photo.cpp - telling the formats apart, the size bound, reading
   the file and the steps every decoder shares. */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "importer/decoders.h"
#include "importer/orientation.h"
#include "platform/files.h"

namespace {

bool starts_with(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t at = 0) {
    std::size_t n = std::strlen(magic);
    return size >= at + n && std::memcmp(data + at, magic, n) == 0;
}

std::string with_commas(std::int64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

/* sRGB to linear light and back, for laying transparency over black. */
double srgb_to_linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double linear_to_srgb(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

}  // namespace

std::string picture_size_problem(std::int64_t width, std::int64_t height, std::int64_t max_pixels) {
    std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width <= 0 || height <= 0) return "the picture is empty (" + size + ")";
    if (width > max_pixels || height > max_pixels || width * height > max_pixels)
        return size + ", more than the " + with_commas(max_pixels) + " accepted";
    return "";
}

void flatten_alpha_over_black(std::uint8_t* pixels, std::size_t count) {
    static const auto* table = [] {
        /* [alpha][value]: the value at that coverage over black. */
        static std::uint8_t t[256][256];
        for (int a = 0; a < 256; ++a)
            for (int v = 0; v < 256; ++v)
                t[a][v] = static_cast<std::uint8_t>(std::lround(255.0 * linear_to_srgb(srgb_to_linear(v / 255.0) * a / 255.0)));
        return &t;
    }();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = pixels + 4 * i;
        std::uint8_t a = in[3];
        std::uint8_t r = (*table)[a][in[0]], g = (*table)[a][in[1]], b = (*table)[a][in[2]];
        pixels[3 * i] = r;
        pixels[3 * i + 1] = g;
        pixels[3 * i + 2] = b;
    }
}

bool decode_photo(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                  std::int64_t max_pixels) {
    *photo = Photo{};
    if (size == 0) {
        *error = "the file is empty";
        return false;
    }
    Photo decoded;
    int orientation = 1;
    bool ok;
    if (starts_with(data, size, "\x89PNG\r\n\x1a\n"))
        ok = decode_png(data, size, &decoded, error, max_pixels);
    else if (starts_with(data, size, "\xFF\xD8\xFF"))
        ok = decode_jpeg(data, size, &decoded, &orientation, error, max_pixels);
    else if (starts_with(data, size, "GIF87a") || starts_with(data, size, "GIF89a"))
        ok = decode_gif(data, size, &decoded, error, max_pixels);
    else if (starts_with(data, size, "RIFF") && starts_with(data, size, "WEBP", 8))
        ok = decode_webp(data, size, &decoded, error, max_pixels);
    else {
        *error = "not a PNG, JPEG, GIF or WebP picture";
        return false;
    }
    if (!ok) return false;
    *photo = turn_upright(decoded, orientation);
    return true;
}

bool read_photo_file(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
    bytes->clear();
    std::FILE* f = open_regular_file(path.c_str());
    if (!f) {
        *error = errno == EISDIR ? "is a folder, not a picture" : open_failure_reason(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || st.st_size > photo_max_file_bytes) {
        std::fclose(f);
        *error = "the file is larger than the " + with_commas(photo_max_file_bytes) + " bytes accepted";
        return false;
    }
    bytes->resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = bytes->empty() ? 0 : std::fread(bytes->data(), 1, bytes->size(), f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || got != bytes->size()) {
        *error = failed ? std::strerror(EIO) : "the file changed while it was read";
        bytes->clear();
        return false;
    }
    if (bytes->empty()) {
        *error = "the file is empty";
        return false;
    }
    return true;
}
