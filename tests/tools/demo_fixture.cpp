/* demo_fixture.cpp - writes small deterministic demo inputs into a folder:
   vf2.pcx (colour picture: vertical bands of 8 grey ramps), vf2bw.pcx
   (height picture: a dome, a ridge and a noisy patch), fog.tbl (a shade
   table that darkens and brightens along each ramp).

   usage: demo_fixture FOLDER */
#include <cstdio>
#include <string>
#include <vector>

#include "files/durable_file.h"
#include "machine/mode13.h"
#include "display/snapshot.h"

namespace {

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string error;
    if (!write_file_durably(path, bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "demo_fixture: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_fixture FOLDER\n");
        return 2;
    }
    std::string dir = argv[1];
    std::uint8_t palette[256][3] = {};
    /* Eight ramps of 32 entries, each from dark to bright in its own hue. */
    for (int i = 0; i < 255; ++i) {
        int ramp = i / 32, step = i % 32;
        int v = step * 2 + 1;
        palette[i][0] = static_cast<std::uint8_t>((ramp & 1) ? v : v / 2);
        palette[i][1] = static_cast<std::uint8_t>((ramp & 2) ? v : v / 2);
        palette[i][2] = static_cast<std::uint8_t>((ramp & 4) ? v : v / 2);
    }
    std::vector<std::uint8_t> colour(mode13_pixels), height(mode13_pixels);
    std::uint32_t seed = 12345;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < mode13_width; ++x) {
            colour[y * mode13_width + x] = static_cast<std::uint8_t>((x / 40) * 32 + 16 + (y % 16) / 2);
            int dx = x - 100, dy = y - 100;
            int h = 0;
            if (dx * dx + dy * dy < 60 * 60) h = (3600 - dx * dx - dy * dy) / 30;
            if (x >= 200 && x < 210) h = 120;
            if (x >= 240 && y >= 20 && y < 80) {
                seed = seed * 1103515245u + 12345u;
                h = static_cast<int>((seed >> 16) & 63);
            }
            height[y * mode13_width + x] = static_cast<std::uint8_t>(h);
        }
    }
    std::vector<std::uint8_t> table(65535);
    for (int i = 0; i < 256; ++i) {
        int base = (i / 32) * 32, step = i % 32;
        for (int k = 0; k < 256; ++k) {
            if (i * 256 + k >= 65535) break;
            int s = k < 128 ? step * (k + 1) / 128 : step + (31 - step) * (k - 128) / 128;
            table[i * 256 + k] = static_cast<std::uint8_t>(i == 255 ? 255 : base + s);
        }
    }
    std::uint8_t grey[256][3] = {};
    for (int i = 0; i < 256; ++i) grey[i][0] = grey[i][1] = grey[i][2] = static_cast<std::uint8_t>(i / 4);
    bool ok = write(dir + "/vf2.pcx", encode_pcx_picture(colour.data(), mode13_width, mode13_height, palette)) &&
              write(dir + "/vf2bw.pcx", encode_pcx_picture(height.data(), mode13_width, mode13_height, grey)) &&
              write(dir + "/fog.tbl", table);
    return ok ? 0 : 1;
}
