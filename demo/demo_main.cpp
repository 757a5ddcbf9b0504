/* demo_main.cpp - Quorvel's main program: load, light, loop, banner. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/demo_files.h"
#include "demo/version.h"
#include "mouse/mouse.h"
#include "files/files.h"
#include "files/install_paths.h"
#include "pcx/picture_kind.h"
#include "toolkit/toolkit.h"

DemoState demo_state;

namespace {

/* The run ends when a read finds the right button alone down. */
constexpr std::uint16_t end_buttons = 2;

bool run_is_over() { return demo_state.mouse_buttons == end_buttons; }

/* The checks the original never made: a missing or wrong file stops the
   demo with a message before the display is touched.  A picture its header
   calls 320 x 200, 256 colours that still does not decode to the screen's
   pixels is damaged; any other file is said for what it is, with the way
   to make the demo's files from it. */
bool picture_is_usable(const char* name, const PcxLoadResult& r) {
    if (!r.opened) {
        std::fprintf(stderr, "quorvel: cannot open %s: %s\n", name, open_failure_reason(r.error));
        return false;
    }
    if (r.pixels_written == surface_pixels && !r.buffer_full) return true;
    const PictureFacts facts = picture_facts(r);
    if (has_screen_header(facts))
        std::fprintf(stderr,
                     "quorvel: %s is not a %d x %d, 256-colour PCX picture "
                     "(it decodes to %zu bytes%s, not %zu)\n",
                     name, surface_width, surface_height, r.pixels_written, r.buffer_full ? " or more" : "",
                     surface_pixels);
    else
        std::fprintf(stderr,
                     "quorvel: %s %s; the demo shows %d x %d, 256-colour PCX pictures "
                     "(quorvel-import FILE makes its files from a photo or a picture of another size)\n",
                     name, picture_kind_text(facts).c_str(), surface_width, surface_height);
    return false;
}

bool table_is_usable(const char* name, const TableLoadResult& r) {
    if (!r.opened) {
        std::fprintf(stderr, "quorvel: cannot open %s: %s\n", name, open_failure_reason(r.error));
        return false;
    }
    if (!shade_table_file_size_accepted(r.file_size)) {
        std::fprintf(stderr, "quorvel: %s has %lld bytes; a shade table file has %zu (or a whole table, %zu)\n",
                     name, static_cast<long long>(r.file_size), shade_file_size, table_buffer_size);
        return false;
    }
    /* The file may shrink between measuring and reading it. */
    if (static_cast<std::int64_t>(r.bytes_read) != r.file_size) {
        std::fprintf(stderr, "quorvel: %s: only %zu of its %lld bytes could be read\n", name, r.bytes_read,
                     static_cast<long long>(r.file_size));
        return false;
    }
    return true;
}

/* What the demo is, the files it reads and from where, its controls and
   settings: enough to start without the manual. */
void print_help() {
    const std::string defaults = installed_data_folder();
    std::printf(
        "usage: quorvel [--help | --version]\n"
        "\n"
        "Quorvel lights a 320 x 200, 256-colour picture with a round light that\n"
        "follows the mouse; the picture's relief comes from a height picture.\n"
        "\n"
        "It reads %s (the colour picture), %s (the height picture) and\n"
        "%s (the shade table, made by harnex) from the current folder when it\n"
        "holds any of them, else the installed ones%s%s.\n"
        "\n"
        "  mouse            moves the light\n"
        "  right button     ends the demo, as Esc and closing the window do\n"
        "  Alt+Enter        fullscreen and back\n"
        "\n"
        "Settings, from the environment:\n"
        "  QUORVEL_VIDEO=window|headless  a window (the default), or none at all\n"
        "  QUORVEL_SCALE=N                the window's scale, 1 to 64\n"
        "  QUORVEL_SHOW_FPS=1             the frame rate in the window's title\n"
        "  QUORVEL_MOUSE=FILE             replay FILE's \"X Y BUTTONS\" lines as the mouse\n"
        "  QUORVEL_SNAPSHOT=FILE          write the last frame to FILE as a PCX picture\n"
        "  QUORVEL_RECORD=FOLDER          write every frame into FOLDER as PCX pictures\n"
        "  QUORVEL_RECORD=NAME.gif        write the frames as one looping animated GIF\n"
        "  QUORVEL_RECORD_ASPECT=raw      the GIF 320 x 200, not 4:3 (320 x 240)\n"
        "  QUORVEL_LIGHT=path             the light moves by itself; the mouse takes it\n"
        "  QUORVEL_LIGHT_IDLE=SECONDS     seconds still before the path takes over (10)\n"
        "  QUORVEL_RECORD_LOOP=1          with the path: one loop, then the run ends\n"
        "\n"
        "Your own picture: quorvel-import PICTURE FOLDER (a photo, or any PCX),\n"
        "then cd FOLDER && quorvel.  Other arguments are ignored.\n"
        "The manual: man 6 quorvel\n",
        colour_picture_name, height_picture_name, shade_table_name_as_opened, defaults.empty() ? "" : " in ",
        defaults.c_str());
}

}  // namespace

int demo_main(int argc, char** argv) {
    /* Before anything is loaded or shown, so these need no display. */
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        print_help();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quorvel %s\n", quorvel_version);
        return 0;
    }
    mouse_reset(&demo_state.mouse_buttons);

    /* All five buffers start cleared, so no frame ever reads undefined memory. */
    toolkit_state.draw_surface = static_cast<std::uint8_t*>(std::calloc(1, surface_buffer_size));
    toolkit_state.back_buffer = static_cast<std::uint8_t*>(std::calloc(1, surface_buffer_size));
    demo_state.height_picture = static_cast<std::uint8_t*>(std::calloc(1, surface_buffer_size));
    demo_state.light_map = static_cast<std::uint8_t*>(std::calloc(1, table_buffer_size));
    demo_state.shade_table = static_cast<std::uint8_t*>(std::calloc(1, table_buffer_size));
    if (!toolkit_state.draw_surface || !toolkit_state.back_buffer || !demo_state.height_picture ||
        !demo_state.light_map || !demo_state.shade_table) {
        std::fprintf(stderr, "quorvel: out of memory\n");
        return 1;
    }
    std::memset(toolkit_state.back_buffer, 0, surface_buffer_size);

    /* The three files from the current folder when it holds any of them,
       else the installed defaults: a picture never meets another set's
       table by accident.  Messages name the file actually read. */
    const std::vector<std::string> paths =
        find_data_set({height_picture_name, colour_picture_name, shade_table_name_as_opened}, "quorvel");
    const std::string& height_path = paths[0];
    PcxLoadResult height = load_pcx(height_path.c_str(), demo_state.height_picture, surface_buffer_size,
                                    toolkit_state.palette);
    if (!picture_is_usable(height_path.c_str(), height)) return 1;
    const std::string& colour_path = paths[1];
    PcxLoadResult colour = load_pcx(colour_path.c_str(), toolkit_state.draw_surface, surface_buffer_size,
                                    toolkit_state.palette);
    if (!picture_is_usable(colour_path.c_str(), colour)) return 1;
    const std::string& table_path = paths[2];
    TableLoadResult table = load_table_file(table_path.c_str(), demo_state.shade_table, table_buffer_size);
    if (!table_is_usable(table_path.c_str(), table)) return 1;
    complete_shade_table(demo_state.shade_table, table.bytes_read);

    if (!set_video_mode(0x13)) {   /* no window: said already */
        std::free(toolkit_state.draw_surface);
        toolkit_state.draw_surface = nullptr;
        return 1;
    }
    mouse_set_position(mode13_centre_x, mode13_centre_y);
    upload_palette(toolkit_state.palette);
    build_light_map();
    prepare_relief_frame();

    do {
        render_relief_frame();
        present_surface(toolkit_state.back_buffer);
    } while (!run_is_over());

    set_video_mode(0x03);
    std::free(toolkit_state.draw_surface);
    toolkit_state.draw_surface = nullptr;
    std::printf("Quorvel - Coded By Telvorin (QEV)\n");
    return 0;
}
