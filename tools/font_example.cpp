/* font_example.cpp - the toolkit's font at work, as a picture.

   usage: font_example OUT.pcx   (in a folder holding font.pcx and vf2.pcx)
   Draws the demo's colour picture, the statistics overlay and a few lines
   of text into a surface, shows it and writes the display as a PCX picture
   through the snapshot facility.  The overlay is drawn twice, 30 ms apart,
   so its frame counter shows a real rate rather than the time since start. */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "demo/demo_files.h"
#include "display/snapshot.h"
#include "platform/host.h"
#include "toolkit/toolkit.h"

namespace {

void draw_page(const std::uint8_t* picture, std::uint8_t* surface, std::int32_t polygons) {
    std::memcpy(surface, picture, surface_pixels);
    draw_stats(polygons, surface);
    text_goto(2, 20);
    draw_text("The toolkit's font: 5 x 5 glyphs in 6 x 6 cells,", surface);
    text_goto(2, 21);
    draw_text("ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", surface);
    text_goto(2, 22);
    draw_text("abcdefghijklmnopqrstuvwxyz !\"#$%&'()*+,-./:;<=>?@", surface);
    text_goto(2, 23);
    draw_text("[\\]^_`{|}~   negative numbers too: ", surface);
    draw_number(-2147483647 - 1, surface);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: font_example OUT.pcx\n");
        return 2;
    }
    int status = host_start(HostProgram{.name = "font_example"});
    if (status != 0) return status;

    auto* picture = static_cast<std::uint8_t*>(std::calloc(1, surface_buffer_size));
    auto* surface = static_cast<std::uint8_t*>(std::calloc(1, surface_buffer_size));
    if (!picture || !surface) {
        std::fprintf(stderr, "font_example: out of memory\n");
        return 1;
    }
    /* The picture first: the font's palette is the one that must stay. */
    PcxLoadResult r = load_pcx(colour_picture_name, picture, surface_buffer_size, toolkit_state.palette);
    if (!r.opened) std::fprintf(stderr, "font_example: no %s here, drawing on black\n", colour_picture_name);
    font_init();
    set_video_mode(0x13);
    upload_palette(toolkit_state.palette);

    draw_page(picture, surface, 500);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    draw_page(picture, surface, 500);
    present_surface(surface);

    std::string error;
    bool written = write_display_snapshot(argv[1], &error);
    if (!written) std::fprintf(stderr, "font_example: cannot write %s: %s\n", argv[1], error.c_str());
    set_video_mode(0x03);
    std::free(picture);
    std::free(surface);
    status = written ? 0 : 1;
    host_stop(status);
    return status;
}
