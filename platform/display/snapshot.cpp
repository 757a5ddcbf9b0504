/* snapshot.cpp - the display and its DAC written as a PCX picture. */
#include "display/snapshot.h"

#include "files/durable_file.h"
#include "machine/display_memory.h"
#include "machine/mode13.h"
#include "machine/vga.h"
#include "pcx/pcx_encode.h"

bool write_display_snapshot(const std::string& path, std::string* error) {
    VgaDacSnapshot dac;
    vga_dac_snapshot(&dac);
    std::vector<std::uint8_t> pcx = encode_pcx_picture(pc_display_memory, mode13_width, mode13_height, dac.entries);
    return write_file_durably(path, pcx.data(), pcx.size(), error);
}
