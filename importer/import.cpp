/* import.cpp - the steps of an import, and the folder written at the end. */
#include "importer/import.h"

#include <cstring>

#include "demo/demo_files.h"
#include "importer/photo_palette.h"
#include "importer/remap.h"
#include "machine/mode13.h"
#include "machine/vga_colours.h"
#include "files/durable_set.h"
#include "platform/pc.h"
#include "pcx/pcx_decode.h"
#include "pcx/pcx_encode.h"
#include "pcx/picture_kind.h"
#include "toolkit/colour_match_internal.h"

namespace {

// Carries a picture through fitting, heights, palette, colour file and shade table, gathering
// everything in one ImportResult, then writes the files as a set. A photo goes through
// fit_the_photo and import_fitted; a picture the demo already reads skips the fit and the palette
// building and keeps its own bytes. Both routes meet in make_heights and finish_import. Order
// matters: heights may come from the fitted pixels, the photo palette needs the heights, and the
// table is read back from the finished colour file.
void step(ImportProgress progress, const char* name) {
    if (progress) progress(name);
}

/* The grey palette a height picture is shown with in other viewers. */
void grey_palette(Palette palette) {
    // Palette entries are 6-bit, so the 8-bit index loses its two low bits: index 255 becomes 63,
    // full white.
    for (int i = 0; i < 256; ++i) palette[i][0] = palette[i][1] = palette[i][2] = static_cast<std::uint8_t>(i >> 2);
}

/* The heights, from the height photo fitted as asked or from the picture
   as placed. */
void make_heights(const Photo* height_photo, const ImportSettings& settings, ImportResult* result) {
    result->height.assign(mode13_pixels, 0);
    if (height_photo) {
        // The height photo gets the same fit mode as the colour photo, and its fitted pixels are
        // needed only here, so they stay out of the result.
        std::vector<std::uint8_t> fitted_height(mode13_pixels * 3);
        fit_photo(*height_photo, settings.fit, fitted_height.data(), settings.threads);
        make_height_picture(fitted_height.data(), settings.relief, settings.smoothing, result->height.data());
    } else {
        // Relies on result->fitted being filled already; every caller does that before asking for
        // heights.
        make_height_picture(result->fitted.data(), settings.relief, settings.smoothing, result->height.data());
    }
}

/* The height picture's file and the table, once the colour file is made. */
void finish_import(const ImportSettings& settings, ImportResult* result, ImportProgress progress) {
    result->height_file = encode_height_file(result->height.data());

    step(progress, "building the shade table");
    colour_match_set_threads(settings.threads);
    // The table is built in a full-size buffer, and only its first shade_file_size bytes go into
    // the file.
    std::vector<std::uint8_t> shade(table_buffer_size);
    // Takes the encoded file, not result->palette, so colour_file must be set before finish_import
    // runs.
    shade_table_for_picture(result->colour_file, shade.data());
    result->table_file.assign(shade.begin(), shade.begin() + shade_file_size);
}

}  // namespace

std::vector<std::uint8_t> encode_height_file(const std::uint8_t* height) {
    Palette grey;
    grey_palette(grey);
    return encode_pcx_picture(height, mode13_width, mode13_height, grey);
}

void shade_table_for_picture(const std::vector<std::uint8_t>& colour_file, std::uint8_t* shade) {
    /* The loader starts from an all-black palette and fills entries 0..254. */
    std::vector<std::uint8_t> pixels(surface_buffer_size);
    // Clearing first keeps colours of an earlier picture out of entry 255, which the decode does
    // not fill.
    std::memset(toolkit_state.palette, 0, sizeof toolkit_state.palette);
    // Only the palette is wanted here; the decoded pixels are dropped on return. It has to be in
    // toolkit_state before make_shade_table, which is handed no palette of its own.
    pcx_decode(colour_file.data(), colour_file.size(), pixels.data(), pixels.size(), toolkit_state.palette);
    std::vector<std::uint8_t> toward_white(table_buffer_size), toward_black(table_buffer_size);
    make_shade_table(toward_white.data(), toward_black.data(), shade);
}

namespace {

void fit_the_photo(const Photo& photo, const ImportSettings& settings, ImportResult* result, ImportProgress progress) {
    step(progress, "fitting the picture");
    result->fitted.assign(mode13_pixels * 3, 0);
    fit_photo(photo, settings.fit, result->fitted.data(), settings.threads);
}

/* Everything after the fit. */
void import_fitted(const Photo* height_photo, const ImportSettings& settings, ImportResult* result,
                   ImportProgress progress) {
    // Heights come first because build_photo_palette takes them along with the fitted colours.
    make_heights(height_photo, settings, result);

    step(progress, "building the palette");
    build_photo_palette(result->fitted.data(), result->height.data(), settings.threads, result->palette);
    result->colour.assign(mode13_pixels, 0);
    // Mapping waits for the finished palette, and the indices it writes are then encoded with that
    // same palette.
    map_to_palette(result->fitted.data(), result->palette, settings.dither, result->colour.data(), settings.threads);
    result->colour_file = encode_pcx_picture(result->colour.data(), mode13_width, mode13_height, result->palette);
    finish_import(settings, result, progress);
}

}  // namespace

void import_photo(const Photo& photo, const Photo* height_photo, const ImportSettings& settings,
                  ImportResult* result, ImportProgress progress) {
    fit_the_photo(photo, settings, result, progress);
    import_fitted(height_photo, settings, result, progress);
}

void import_photo_freeing_pixels(Photo* photo, const Photo* height_photo, const ImportSettings& settings,
                                 ImportResult* result, ImportProgress progress) {
    fit_the_photo(*photo, settings, result, progress);
    // Swapping with an empty temporary releases the storage at once, where clear() would keep the
    // capacity. From here on only result->fitted stands for the photo, so height_photo must not
    // point to this same Photo: make_heights reads its pixels later.
    std::vector<std::uint8_t>().swap(photo->rgb);
    import_fitted(height_photo, settings, result, progress);
}

bool is_demo_picture(const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> pixels(surface_buffer_size);
    Palette palette;
    // Decodes into scratch buffers that are thrown away. Matching header facts are not enough: the
    // data must also yield exactly surface_pixels pixels without filling the buffer.
    PcxDecodeResult r = pcx_decode(file.data(), file.size(), pixels.data(), pixels.size(), palette);
    /* The demo's own test of its pictures (demo_main.cpp). */
    return is_screen_picture(picture_facts(r)) && r.pixels_written == surface_pixels && !r.buffer_full;
}

void import_demo_picture(const std::vector<std::uint8_t>& file, const Photo* height_photo,
                         const ImportSettings& settings, ImportResult* result, ImportProgress progress) {
    step(progress, "reading the picture");
    std::vector<std::uint8_t> pixels(surface_buffer_size);
    std::memset(result->palette, 0, sizeof result->palette);   /* entry 255 stays black, as in the demo */
    // The decode's result is not looked at, so callers must have had is_demo_picture accept the
    // file first.
    pcx_decode(file.data(), file.size(), pixels.data(), pixels.size(), result->palette);
    // The decode buffer is sized for the loader, so only the screen's pixels are kept.
    result->colour.assign(pixels.begin(), pixels.begin() + mode13_pixels);
    result->fitted.assign(mode13_pixels * 3, 0);
    // Turns each index back into the colour the screen shows, giving make_heights the same kind of
    // input as a fitted photo.
    for (std::size_t i = 0; i < mode13_pixels; ++i)
        for (int c = 0; c < 3; ++c) result->fitted[3 * i + c] = vga_dac_to_8bit(result->palette[result->colour[i]][c]);
    step(progress, "making the heights");
    make_heights(height_photo, settings, result);
    // The original bytes are kept instead of being encoded again, and finish_import then reads the
    // table's palette from them.
    result->colour_file = file;
    finish_import(settings, result, progress);
}

bool write_import_folder(const std::string& folder, const ImportResult& result, std::string* error,
                         const char* fitted_name) {
    // The entries point into result without copying, so result must stay unchanged until the write
    // returns. The fitted picture is last so that a count of 3 leaves it out.
    const DurableSetFile files[] = {{colour_picture_name, result.colour_file.data(), result.colour_file.size()},
                                    {height_picture_name, result.height_file.data(), result.height_file.size()},
                                    {shade_table_name, result.table_file.data(), result.table_file.size()},
                                    {fitted_name, result.fitted.data(), result.fitted.size()}};
    /* The demo's three replace the files the demo would open for them; the
       fitted picture is read back by its exact name. */
    auto as_the_demo_finds_it = [](const std::string& path) {
        // Only the last part of the path is compared, so "out/vf2.pcx" counts as a demo file
        // whatever the folder; a path without a slash is compared whole.
        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const bool demo_file = name == colour_picture_name || name == height_picture_name || name == shade_table_name;
        return demo_file ? pc_dos_resolve_name(path.c_str()) : path;
    };
    // With a null fitted_name the count stops before the fourth entry, so its null name is not
    // used.
    return write_durable_set(folder, files, fitted_name ? 4 : 3, as_the_demo_finds_it, error);
}
