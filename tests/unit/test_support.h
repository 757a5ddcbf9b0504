/* test_support.h - shared helpers of the unit tests. */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/demo.h"
#include "process/quit.h"
#include "process/settings.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

/* The programs keep their state in global records: the toolkit's, the
   demo's, the mouse module's divisor, the code paths and thread count of
   the fast loops, and the emulated PC.  Every unit test program runs each
   test inside this guard, which notes the records before the test and puts
   them back after it, pass or fail, and returns the PC to power-on, so an
   assertion that stops a test half-way cannot leave a pointer into freed
   buffers or a changed choice to the next test. */
class GlobalStateGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override;
    void OnTestEnd(const ::testing::TestInfo&) override;

private:
    ToolkitState toolkit{};
    DemoState demo{};
    std::int32_t divisor = 0;
    SimdPath colour_path = SimdPath::portable;
    SimdPath relief_path = SimdPath::portable;
    int threads = 0;
};

/* Puts the whole emulated PC back to power-on, headless, no script. */
void reset_pc(const HostSettings& settings = HostSettings{"headless", 0, "", "", ""});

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

/* `n` bytes in a pattern that `seed` shifts, so two contents differ
   throughout. */
std::vector<std::uint8_t> bytes_of(std::size_t n, std::uint8_t seed);

/* `whole`'s even steps over `odd`'s odd ones (tables of equal size): what
   make_shade_table leaves in a blend table that held `odd`. */
std::vector<std::uint8_t> even_steps_over(const std::vector<std::uint8_t>& whole, const std::vector<std::uint8_t>& odd);

/* The names in a folder, sorted: to see that no temporary is left behind. */
std::vector<std::string> names_in(const std::string& folder);

/* Programs DAC entry `index` through the ports, as a program does. */
void set_dac_entry(int index, int r, int g, int b);
