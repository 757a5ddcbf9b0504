/* file_bytes.cpp - input files read whole, names compared as files. */
#include "generator/file_bytes.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "files/files.h"

// Loads a file with one size check and one read, and compares two names by what they point to. The
// loader opens, measures, reads and closes before it judges the result, so the handle is closed on
// each path. A failure leaves its reason in *error.
bool read_input_file(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
    std::FILE* f = open_regular_file(path.c_str());
    if (!f) {
        *error = errno == EISDIR ? "a folder, not a file" : open_failure_reason(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fileno(f), &st) != 0) {
        *error = open_failure_reason(errno);
        // Closed after the reason is taken, since fclose may itself change errno.
        std::fclose(f);
        return false;
    }
    if (std::uint64_t(st.st_size) > input_file_max_bytes) {
        std::fclose(f);
        *error = "larger than the " + with_commas(input_file_max_bytes) + " bytes harnex reads";
        return false;
    }
    bytes->assign(std::size_t(st.st_size), 0);
    const std::size_t got = bytes->empty() ? 0 : std::fread(bytes->data(), 1, bytes->size(), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // Fewer bytes than fstat promised, without a stream error, means the file shrank in between.
    // An empty file passes here as 0 == 0 and is refused below.
    if (failed || got != bytes->size()) {
        *error = failed ? std::strerror(EIO) : "the file changed while it was read";
        return false;
    }
    if (bytes->empty()) {
        *error = "an empty file";
        return false;
    }
    return true;
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Reached when either stat fails, as for an output not yet created; weakly_canonical accepts a
    // path whose last parts do not exist.
    std::error_code ea, eb;
    const std::filesystem::path pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
    const std::filesystem::path pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
    return !ea && !eb && pa == pb;
}

