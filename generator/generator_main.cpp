/* generator_main.cpp - Harnex's main program: palette in, shade table out.

   The run: check the argument, prove the output can be written, allocate
   the buffers, switch to mode 0x13, load the picture (only its palette
   matters) and show it as a blank screen, build a blend table toward white
   and one toward black (each grows a progress strip on row 100),
   interleave their even steps into the shade table, show rows 0..198 of
   it, wait for one key and write the file.

   Nothing is created before the key: the start only proves that "FOG.TBL"
   may be replaced.  The table then goes to a temporary file beside it that
   is renamed over it only after a complete write, sync and close, so a
   failed or interrupted run never truncates or half-writes an existing
   table; a fatal signal during that write removes the temporary
   (durable_file.h). */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo/demo_files.h"
#include "demo/version.h"
#include "generator/engine_options.h"
#include "generator/generator.h"
#include "files/durable_file.h"
#include "files/files.h"
#include "pcx/picture_kind.h"
#include "platform/pc.h"
#include "process/quit.h"
#include "toolkit/toolkit.h"

namespace {


struct WorkTables {
    std::uint8_t* toward_white = nullptr;
    std::uint8_t* toward_black = nullptr;
    std::uint8_t* shade = nullptr;
};

void release_buffers(WorkTables* tables) {
    std::free(toolkit_state.draw_surface);
    toolkit_state.draw_surface = nullptr;
    std::free(tables->toward_white);
    std::free(tables->toward_black);
    std::free(tables->shade);
    *tables = WorkTables{};
}

/* Ends a run before anything was written: text mode back (so the message is
   read on a console) unless it never left it, the output closed, the old
   table untouched. */
int stop_without_writing(WorkTables* tables, DurableFile* output, bool in_graphics_mode, const std::string& why) {
    if (in_graphics_mode) set_video_mode(0x03);
    durable_file_abandon(output);
    release_buffers(tables);
    std::fprintf(stderr, "harnex: %s; %s not written\n", why.c_str(), output->final_path.c_str());
    return 1;
}

std::string why_it_quit() { return quit_reason_text(quit_reason()); }

/* Only the palette is used, so any picture is fine as long as it is a
   256-colour PCX: 8 bits in one plane and the palette block after its
   marker.  Empty when usable, else why not. */
std::string picture_problem(const char* path, const PcxLoadResult& r) {
    std::string name = std::string(path) + ": ";
    if (!r.opened) return name + "cannot open the picture: " + open_failure_reason(r.error);
    if (r.palette_marker < 0)
        return name + "not a 256-colour PCX picture (only " + std::to_string(r.file_size) +
               " bytes, too short to hold a palette)";
    const PictureFacts facts = picture_facts(r);
    if (r.bits_per_pixel != 8 || r.planes != 1) {
        /* A file of another kind has no such fields: say what it is. */
        if (facts.kind != PictureKind::pcx)
            return name + "not a 256-colour PCX picture (it " + picture_kind_text(facts) + ")";
        return name + "not a 256-colour PCX picture (" + std::to_string(r.bits_per_pixel) +
               " bits per pixel in " + std::to_string(r.planes) + " planes, not 8 in 1)";
    }
    if (r.palette_marker != 12)
        return name + "not a 256-colour PCX picture (no palette: the byte before the last 768 is " +
               std::to_string(r.palette_marker) + ", not 12)";
    return "";
}

/* The table is made from any 256-colour picture, but the demo shows only
   320 x 200 ones: one line to say so, the run going on. */
void warn_if_not_for_the_demo(const char* path, const PcxLoadResult& r) {
    const PictureFacts facts = picture_facts(r);
    if (is_screen_picture(facts)) return;
    std::fprintf(stderr,
                 "harnex: %s %s: the table is made, but the demo shows only %d x %d pictures "
                 "(quorvel-import %s makes the demo's three files from it)\n",
                 path, picture_kind_text(facts).c_str(), surface_width, surface_height, path);
}

/* What harnex does and needs, beside the original's usage lines. */
void print_help() {
    std::printf(
        "usage: harnex PICTURE.PCX\n"
        "       harnex --format FORMAT [OPTIONS] PALETTE [-o OUTPUT]\n"
        "       harnex --help | --version\n"
        "\n"
        "Harnex builds the shade table quorvel lights its picture with, from the\n"
        "palette of a 256-colour PCX picture (8 bits in one plane, any size; the\n"
        "demo itself shows only 320 x 200 ones).  It shows the table, waits for a\n"
        "key and then writes %s into the current folder, replacing any %s\n"
        "there; stopped before, it writes nothing.\n"
        "\n"
        "A picture named --help or --version is given as ./--help, as is any\n"
        "name that starts with \"-\" (./-name).\n"
        "It reads the QUORVEL_* settings quorvel reads (quorvel --help).\n"
        "All three of the demo's files from a photo or a picture: quorvel-import.\n"
        "\n"
        "%s"
        "\n"
        "The manual: man 1 harnex\n",
        shade_table_name, shade_table_name_as_opened, engine_usage());
}

/* Colours 0..198 at levels 0..255, straight into display memory. */
void show_shade_table(const std::uint8_t* shade) {
    for (int y = 0; y < 199; ++y)
        for (int x = 0; x < 256; ++x) screen[y * surface_width + x] = shade[y * 256 + x];
}

}  // namespace

int generator_main(int argc, char** argv) {
    /* Before the output is proved writable or any display is touched. */
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        print_help();
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("harnex %s\n", quorvel_version);
        return 0;
    }
    if (argc < 2) {
        std::printf("\nHarnex Coded by            Telvorin aka QEV");
        std::printf("\n----------------------------------------------------------------\n\n");
        std::printf("Usage: HARNEX file.PCX\n");
        return 1;
    }

    /* DOS names ignore case: an existing "fog.tbl" is the file replaced, and
       the demo opening "fog.tbl" finds what was written. */
    DurableFile output;
    std::string error;
    if (!durable_file_open(&output, pc_dos_resolve_name(shade_table_name), &error)) {
        std::fprintf(stderr, "Cannot open output file.\n");
        std::fprintf(stderr, "harnex: %s\n", error.c_str());
        return 1;
    }

    WorkTables tables;
    toolkit_state.draw_surface = static_cast<std::uint8_t*>(std::calloc(1, surface_buffer_size));
    tables.toward_white = static_cast<std::uint8_t*>(std::calloc(1, table_buffer_size));
    tables.toward_black = static_cast<std::uint8_t*>(std::calloc(1, table_buffer_size));
    tables.shade = static_cast<std::uint8_t*>(std::calloc(1, table_buffer_size));
    if (!toolkit_state.draw_surface || !tables.toward_white || !tables.toward_black || !tables.shade)
        return stop_without_writing(&tables, &output, false, "out of memory");

    /* No window: the mode switch has said why. */
    if (!set_video_mode(0x13)) return stop_without_writing(&tables, &output, false, "no window could open");
    PcxLoadResult picture = load_pcx(argv[1], toolkit_state.draw_surface, surface_buffer_size, toolkit_state.palette);
    std::string problem = picture_problem(argv[1], picture);
    if (!problem.empty()) return stop_without_writing(&tables, &output, true, problem);
    warn_if_not_for_the_demo(argv[1], picture);
    upload_palette(toolkit_state.palette);
    std::memset(toolkit_state.draw_surface, 0, surface_buffer_size);
    present_surface(toolkit_state.draw_surface);

    if (!make_shade_table(tables.toward_white, tables.toward_black, tables.shade, quit_requested))
        return stop_without_writing(&tables, &output, true, why_it_quit());
    show_shade_table(tables.shade);

    /* Closing the window before the wait stops the run; closing it during
       the wait counts as the key, a signal does not. */
    if (quit_requested()) return stop_without_writing(&tables, &output, true, why_it_quit());
    int key = pc_dos_read_key_echo();
    if (key < 0) return stop_without_writing(&tables, &output, true, why_it_quit());

    bool written = durable_file_start(&output, &error) &&
                   durable_file_write(&output, tables.shade, shade_file_size, &error);
    std::free(toolkit_state.draw_surface);
    toolkit_state.draw_surface = nullptr;
    set_video_mode(0x03);
    bool committed = written && durable_file_commit(&output, &error);
    release_buffers(&tables);
    if (!committed) {
        std::fprintf(stderr, "harnex: %s not written: %s\n", output.final_path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
