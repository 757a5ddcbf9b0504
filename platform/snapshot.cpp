/* snapshot.cpp - the display and its DAC written as a PCX picture. */
#include "platform/snapshot.h"

#include "platform/durable_file.h"
#include "platform/pc.h"
#include "platform/mode13.h"
#include "platform/vga.h"

bool write_display_snapshot(const std::string& path, std::string* error) {
    VgaDacSnapshot dac;
    vga_dac_snapshot(&dac);
    std::vector<std::uint8_t> pcx = encode_pcx_picture(pc_display_memory, mode13_width, mode13_height, dac.entries);
    return write_file_durably(path, pcx.data(), pcx.size(), error);
}
