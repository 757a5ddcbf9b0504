/* wad_file.cpp - lumps found by name, PWADs made whole. */
#include "generator/wad_file.h"

#include <cctype>
#include <cstring>

namespace {

// Reads and writes WAD files held in memory. find_wad_lump checks the magic, the header, the
// directory's range and the lump's range in that order, each check making the next read possible,
// and hands back a pointer into the caller's bytes rather than a copy. make_pwad works the other
// way, laying out header, lump bytes and directory in one buffer whose size is reckoned
// beforehand. Both go through the little-endian helpers, so neither the host's byte order nor
// alignment matters.
constexpr std::size_t header_size = 12;
constexpr std::size_t entry_size = 16;
constexpr int names_listed = 8;

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void put_le32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

/* A directory name as text: up to 8 bytes, stopping at the first NUL;
   bytes outside printable ASCII shown as '?'. */
std::string entry_name(const std::uint8_t* entry) {
    std::string name;
    for (int i = 0; i < 8 && entry[8 + i] != 0; ++i) {
        unsigned char c = entry[8 + i];
        name += (c >= 32 && c < 127) ? char(c) : '?';
    }
    return name;
}

// Compares without case up to the first NUL. `name` is not read past its own end: a NUL there
// either matches the entry's and ends the loop, or differs and fails.
bool same_name(const std::uint8_t* entry, const char* name) {
    for (int i = 0; i < 8; ++i) {
        unsigned char a = entry[8 + i];
        unsigned char b = static_cast<unsigned char>(name[i]);
        if (std::toupper(a) != std::toupper(b)) return false;
        if (b == 0) return true;
    }
    // All 8 characters matched, so the entry's name has no NUL; a `name` that goes on to a ninth
    // character is not this lump.
    return name[8] == 0;
}

}  // namespace

bool looks_like_wad(const std::uint8_t* data, std::size_t size) {
    return size >= 4 && (std::memcmp(data, "IWAD", 4) == 0 || std::memcmp(data, "PWAD", 4) == 0);
}

bool find_wad_lump(const std::uint8_t* data, std::size_t size, const char* name, const std::uint8_t** lump,
                   std::size_t* lump_size, std::string* error) {
    if (!looks_like_wad(data, size)) {
        *error = "not a WAD (it does not start with IWAD or PWAD)";
        return false;
    }
    const std::string kind(reinterpret_cast<const char*>(data), 4);
    if (size < header_size) {
        *error = "a truncated " + kind + " (" + std::to_string(size) + " bytes, shorter than its 12-byte header)";
        return false;
    }
    // Held in 64 bits so that count * 16 below cannot overflow, even where std::size_t has 32.
    const std::uint64_t count = le32(data + 4);
    const std::uint64_t directory = le32(data + 8);
    // The order matters: directory > size is ruled out before size - directory is taken, which
    // would otherwise wrap round. A count above 0x7fffffff is a negative int32 in the file.
    if (count > 0x7fffffff || directory > size || count * entry_size > size - directory) {
        *error = "a truncated or damaged " + kind + ": its directory of " + std::to_string(count) + " lumps at byte " +
                 std::to_string(directory) + " runs past its end (" + std::to_string(size) + " bytes)";
        return false;
    }
    const std::uint8_t* found = nullptr;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = data + directory + i * entry_size;
        // No break here, so a later entry of the same name replaces an earlier one.
        if (same_name(entry, name)) found = entry;
    }
    if (!found) {
        std::string names;
        for (std::uint64_t i = 0; i < count && i < std::uint64_t(names_listed); ++i)
            names += (i ? ", " : "") + entry_name(data + directory + i * entry_size);
        if (count > std::uint64_t(names_listed)) names += ", ...";
        *error = "a " + kind + " without a " + name + " lump (looked for " + name + " among its " +
                 std::to_string(count) + " lumps" + (count ? ": " + names : std::string()) + ")";
        return false;
    }
    const std::uint64_t offset = le32(found);
    const std::uint64_t length = le32(found + 4);
    // Same order as for the directory: the offset first, so that the subtraction cannot wrap. An
    // empty lump at the very end of the file passes.
    if (offset > size || length > size - offset) {
        *error = "a truncated or damaged " + kind + ": its " + name + " lump (" + std::to_string(length) +
                 " bytes at byte " + std::to_string(offset) + ") runs past its end (" + std::to_string(size) +
                 " bytes)";
        return false;
    }
    *lump = data + offset;
    *lump_size = std::size_t(length);
    return true;
}

std::vector<std::uint8_t> make_pwad(const std::vector<WadLump>& lumps) {
    std::size_t data_size = 0;
    for (const WadLump& lump : lumps) data_size += lump.size;
    // Zero-filled, which supplies the NULs after names shorter than 8. Lumps of 5 and 3 bytes give
    // 12 + 8 + 32 = 52 bytes, with the directory at 20 and the lumps at 12 and 17.
    std::vector<std::uint8_t> wad(header_size + data_size + lumps.size() * entry_size, 0);
    std::memcpy(wad.data(), "PWAD", 4);
    put_le32(wad.data() + 4, std::uint32_t(lumps.size()));
    put_le32(wad.data() + 8, std::uint32_t(header_size + data_size));
    std::size_t at = header_size;
    std::uint8_t* entry = wad.data() + header_size + data_size;
    for (const WadLump& lump : lumps) {
        // An empty lump may have a null `data`, which must not reach memcpy; it still gets a
        // directory entry.
        if (lump.size) std::memcpy(wad.data() + at, lump.data, lump.size);
        put_le32(entry, std::uint32_t(at));
        put_le32(entry + 4, std::uint32_t(lump.size));
        std::memcpy(entry + 8, lump.name.data(), lump.name.size() < 8 ? lump.name.size() : 8);
        at += lump.size;
        entry += entry_size;
    }
    return wad;
}
