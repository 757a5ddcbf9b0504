/* decode_photo.cpp - telling the formats apart and reading the file. */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "importer/decoders.h"
#include "importer/orientation.h"
#include "files/files.h"
#include "pcx/picture_kind.h"

namespace {

// The length check comes first, so a file too short to hold the magic simply doesn't match and
// memcmp stays inside the data: "WEBP" at 8 needs at least 12 bytes. strlen measures the magic, so
// it can't contain a zero byte.
bool starts_with(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t at = 0) {
    std::size_t n = std::strlen(magic);
    return size >= at + n && std::memcmp(data + at, magic, n) == 0;
}

}  // namespace

// Picks a decoder by the file's leading bytes, never by its name, and lets it fill a local Photo
// that is moved to *photo only at the end. On failure *photo is therefore left empty, whatever it
// held before.
bool decode_photo(const std::uint8_t* data, std::size_t size, Photo* photo, std::string* error,
                  std::int64_t max_pixels, std::optional<FitMode> fit) {
    *photo = Photo{};
    if (size == 0) {
        *error = "the file is empty";
        return false;
    }
    Photo decoded;
    // Needed before decoding: orientations 5 to 8 swap the sides, which the PNG and WebP decoders
    // must know when they choose a reduction for the fit.
    const int orientation = photo_orientation(data, size);
    bool turned = false;
    bool ok;
    /* The decoders report their own buffers running out; this catches the
       small allocations around them. */
    try {
        if (starts_with(data, size, "\x89PNG\r\n\x1a\n")) {
            ok = decode_png(data, size, fit, orientation >= 5 && orientation <= 8, &decoded, error, max_pixels);
        } else if (starts_with(data, size, "\xFF\xD8\xFF")) {
            ok = decode_jpeg(data, size, orientation, fit, &decoded, error, max_pixels);
            // decode_jpeg was given the orientation itself, so the turn below must be skipped or
            // it would be applied twice.
            turned = true;
        } else if (starts_with(data, size, "GIF87a") || starts_with(data, size, "GIF89a")) {
            ok = decode_gif(data, size, &decoded, error, max_pixels);
        } else if (starts_with(data, size, "RIFF") && starts_with(data, size, "WEBP", 8)) {
            // RIFF is a container that other formats share, hence the second check at offset 8.
            ok = decode_webp(data, size, fit, orientation >= 5 && orientation <= 8, &decoded, error, max_pixels);
        } else if (const PictureFacts facts = picture_facts(data, size, static_cast<std::int64_t>(size), -1);
                   facts.kind == PictureKind::pcx) {
            ok = decode_pcx_photo(data, size, &decoded, error, max_pixels);
        } else {
            /* Say what it is when it is a picture of another kind. */
            *error = facts.kind == PictureKind::other
                         ? std::string("not a PNG, JPEG, GIF or WebP picture, nor a PCX")
                         : std::string("a ") + picture_kind_name(facts.kind) +
                               " picture; quorvel-import reads PNG, JPEG, GIF, WebP and PCX pictures: "
                               "save it as one of those first";
            return false;
        }
        if (!ok) return false;
        // A file_width of 0 means the decoder did not reduce, so the decoded sides are the stored
        // ones. They are taken before the turn: a 4000 x 3000 PNG halved to 2000 x 1500 with
        // orientation 6 ends with a file size of 3000 x 4000.
        if (!turned) {
            /* Stored size from the decoder when it reduced the picture; turned with it. */
            const int stored_w = decoded.file_width ? decoded.file_width : decoded.width;
            const int stored_h = decoded.file_width ? decoded.file_height : decoded.height;
            const bool swap = orientation >= 5 && orientation <= 8;
            turn_upright(&decoded, orientation);
            decoded.file_width = swap ? stored_h : stored_w;
            decoded.file_height = swap ? stored_w : stored_h;
        }
    } catch (const std::bad_alloc&) {
        *error = out_of_memory_problem(decoded.width, decoded.height);
        return false;
    }
    *photo = std::move(decoded);
    return true;
}

// Every failure leaves *bytes empty.
bool read_photo_file(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
    bytes->clear();
    std::FILE* f = open_regular_file(path.c_str());
    if (!f) {
        *error = errno == EISDIR ? "is a folder, not a picture" : open_failure_reason(errno);
        return false;
    }
    // Measured on the open handle, so the size belongs to the file being read even if the path is
    // replaced meanwhile.
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || st.st_size > photo_max_file_bytes) {
        std::fclose(f);
        *error = "the file is larger than the " + with_commas(photo_max_file_bytes) + " bytes accepted";
        return false;
    }
    try {
        bytes->resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        *error = "not enough memory to read its " + with_commas(st.st_size) + " bytes";
        return false;
    }
    std::size_t got = bytes->empty() ? 0 : std::fread(bytes->data(), 1, bytes->size(), f);
    // Asked before fclose, after which the stream can't be used.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // A short count without a stream error means the file shrank after fstat.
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
