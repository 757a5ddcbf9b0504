/* test_support.h - shared helpers of the unit tests. */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/quit.h"
#include "platform/settings.h"
#include "platform/testing.h"

/* Puts the whole emulated PC back to power-on, headless, no script. */
void reset_pc(const HostSettings& settings = HostSettings{HostVideo::headless, 0, "", "", ""});

/* A PCX file from raw parts: 128-byte header (bits per pixel 8, one plane),
   the given encoded pixel bytes, marker 12 and the 768-byte palette. */
std::vector<std::uint8_t> pcx_file(const std::vector<std::uint8_t>& encoded,
                                   const std::vector<std::uint8_t>& palette_8bit);

/* A fresh empty folder under the system's temporary folder, removed with
   everything in it when the object goes. */
struct TempFolder {
    TempFolder();
    ~TempFolder();
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_bytes(const std::string& path);

/* Programs DAC entry `index` through the ports, as a program does. */
void set_dac_entry(int index, int r, int g, int b);
