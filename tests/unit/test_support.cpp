/* test_support.cpp - shared helpers of the unit tests. */
#include "test_support.h"

#include "mouse/mouse.h"
#include "platform/pc.h"
#include "toolkit/colour_match_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Runs before the fixture is built. The records are copied with their pointers, but not the
// buffers these point at, so a test that changes a shared buffer must restore it itself.
void GlobalStateGuard::OnTestStart(const ::testing::TestInfo&) {
    toolkit = toolkit_state;
    demo = demo_state;
    divisor = mouse_x_divisor;
    colour_path = colour_match_selected_path();
    relief_path = relief_selected_path();
    threads = colour_match_thread_request();
}

// Runs after the fixture is gone, so whatever its TearDown left in these records is overwritten
// too. The host is reset to the default settings, not to those it had before the test.
void GlobalStateGuard::OnTestEnd(const ::testing::TestInfo&) {
    toolkit_state = toolkit;
    demo_state = demo;
    mouse_x_divisor = divisor;
    colour_match_select_path(colour_path);
    relief_select_path(relief_path);
    colour_match_set_threads(threads);
    reset_pc();
}

void reset_pc(const HostSettings& settings) { host_reset_for_tests(settings); }

// Builds a 320 x 200 PCX file with one 8-bit plane. The encoded bytes go in unchecked, so a test
// can pass broken or short data.
std::vector<std::uint8_t> pcx_file(const std::vector<std::uint8_t>& encoded,
                                   const std::vector<std::uint8_t>& palette_8bit) {
    std::vector<std::uint8_t> f;
    f.reserve(128 + encoded.size() + 769);
    f.resize(128, 0);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    // The header holds the last column and row, not the size: 319 is 0x13F, stored as 0x3F then 1.
    // Row 199 fits in one byte.
    f[8] = 319 & 0xFF;
    f[9] = 319 >> 8;
    f[10] = 199;
    f[65] = 1;
    f[66] = 320 & 0xFF;
    f[67] = 320 >> 8;
    f.insert(f.end(), encoded.begin(), encoded.end());
    f.push_back(12);
    std::vector<std::uint8_t> pal = palette_8bit;
    // Padding or cutting to 768 bytes keeps the marker byte 12 exactly 769 bytes from the end,
    // where PCX readers look for it.
    pal.resize(768, 0);
    f.insert(f.end(), pal.begin(), pal.end());
    return f;
}

TempFolder::TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string must be writable and is the
    // real path only afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // A test may have taken away its own rights to the folder, which would block the removal. The
    // error_code forms keep the destructor from throwing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path, ec);
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The order matters: the index goes to 0x3C8 first, then red, green and blue go one after another
// to 0x3C9.
void set_dac_entry(int index, int r, int g, int b) {
    pc_port_write_byte(0x3C8, static_cast<std::uint8_t>(index));
    pc_port_write_byte(0x3C9, static_cast<std::uint8_t>(r));
    pc_port_write_byte(0x3C9, static_cast<std::uint8_t>(g));
    pc_port_write_byte(0x3C9, static_cast<std::uint8_t>(b));
}

std::vector<std::uint8_t> bytes_of(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> b(n);
    // The i >> 8 term makes blocks of 256 differ: byte 0 is seed, byte 256 is seed + 1.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 31 + (i >> 8));
    return b;
}

// The result is as long as odd, and whole must reach its last even index: {1,2,3} over {7,8,9}
// gives {1,8,3}.
std::vector<std::uint8_t> even_steps_over(const std::vector<std::uint8_t>& whole,
                                          const std::vector<std::uint8_t>& odd) {
    std::vector<std::uint8_t> table(odd);
    for (std::size_t n = 0; n < table.size(); n += 2) table[n] = whole[n];
    return table;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    // Directory order is unspecified, so sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}
