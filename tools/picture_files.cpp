/* picture_files.cpp - PCX output for the picture tools, through the same
   encoder the display snapshot uses, written whole or not at all. */
#include "tools/picture_files.h"

#include <cstdio>
#include <vector>

#include "files/durable_file.h"
#include "display/snapshot.h"

bool write_picture(const char* tool, const std::string& folder, const char* name, const std::uint8_t* pixels,
                   const std::uint8_t palette[256][3]) {
    std::vector<std::uint8_t> pcx = encode_pcx_picture(pixels, 320, 200, palette);
    std::string path = folder + "/" + name;
    std::string error;
    if (!write_file_durably(path, pcx.data(), pcx.size(), &error)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void make_grey_palette(std::uint8_t palette[256][3]) {
    for (int i = 0; i < 256; ++i) palette[i][0] = palette[i][1] = palette[i][2] = static_cast<std::uint8_t>(i >> 2);
}
