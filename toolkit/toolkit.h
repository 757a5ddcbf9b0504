/* toolkit.h - the graphics toolkit both programs link.

   Mode 0x13 (320 x 200, 256 colours) on the emulated VGA: the toolkit's one
   global record, the fixed display variables, display and palette
   operations, PCX and raw table loading, colour matching into palettes, and
   a bitmap font with a statistics overlay.  Plain functions over byte
   buffers that the callers own; nothing here allocates except font_init. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "machine/mode13.h"
#include "pcx/pcx_decode.h"

/* 256 entries of red, green, blue; 6-bit DAC values 0..63. */
typedef std::uint8_t Palette[256][3];

/* A picture of the screen's size (320 x 200, row stride 320) held in a
   65,535-byte buffer, the largest a 16-bit size could ask for. */
constexpr int surface_width = mode13_width;
constexpr int surface_height = mode13_height;
constexpr std::size_t surface_pixels = mode13_pixels;
constexpr std::size_t surface_buffer_size = 65535;
constexpr std::size_t table_buffer_size = 65536;   /* 256 x 256 tables */

/* The shade table file that the generator writes and the demo reads: the
   table's bytes in row-major order, all but the very last entry. */
constexpr std::size_t shade_file_size = table_buffer_size - 1;

/* The toolkit's one global record, zero at program start.  The programs
   store their buffers' addresses here; the toolkit never allocates them. */
struct ToolkitState {
    Palette palette;                 /* the current palette: loaders fill it, make_blend_table searches it */
    std::int32_t font_rows;          /* glyph rows on the font sheet; 33 after font_init */
    std::int32_t font_columns;       /* glyphs per sheet row; 53 after font_init, draw_glyph divides by it */
    std::uint8_t* draw_surface;      /* the picture put_pixel and make_fog_table write; a Surface buffer */
    std::int32_t stats_prev_clock;   /* pc_clock() at the draw_stats before the latest */
    std::int32_t timer_count;        /* cleared by timer_start; nothing counts it */
    std::int32_t timer_start_clock;  /* pc_clock() at timer_start */
    std::int32_t cursor_column;      /* text cursor, in 6-pixel cells from the left */
    std::int32_t cursor_row;         /* text cursor, in 8-pixel lines from the top */
    std::int32_t timer_stop_clock;   /* pc_clock() at timer_stop */
    std::int32_t stats_clock;        /* pc_clock() at the latest draw_stats */
    std::uint8_t* back_buffer;       /* the demo's frame as it is drawn; a Surface buffer */
    std::uint8_t* font_sheet;        /* the font picture font_init loaded; a Surface buffer */
};

extern ToolkitState toolkit_state;

/* Display variables, fixed from program start. */
extern const std::int32_t screen_width;    /* 320 */
extern const std::int32_t screen_height;   /* 200 */
extern const std::int32_t glyph_width;     /* 6 */
extern const std::int32_t glyph_height;    /* 6 */
extern std::uint8_t* const screen;         /* display memory */

/* ---- Display ---- */

/* The BIOS mode switch with the low byte of `mode`: 0x13 for 320 x 200 in
   256 colours (display memory cleared), anything else for text mode.
   False when the host could not show the mode (no window could open),
   which it has said on standard error: the mode stays as it was. */
bool set_video_mode(std::uint16_t mode);

/* Copies the first 64,000 bytes of `source` (a Surface) to display memory,
   then lets the host show them.  Writes nothing past them. */
void present_surface(const std::uint8_t* source);

/* Writes `colour` at (x, y) of toolkit_state.draw_surface, not of the
   display: byte y * 320 + x, unchecked, so x and y must lie on the picture
   and draw_surface must be set. */
void put_pixel(std::int32_t x, std::int32_t y, std::uint8_t colour);

/* Reads byte y * 320 + x of `surface`.  The coordinates are bytes, as in
   the original: a column past 255 arrives reduced modulo 256, so the right
   64 columns cannot be read. */
int get_pixel(std::uint8_t x, std::uint8_t y, const std::uint8_t* surface);

/* ---- Palette (DAC) ---- */

/* Programs DAC entry `index`: its number to port 0x3C8, then red, green and
   blue to 0x3C9.  Values are passed on as given; the DAC keeps 6 bits. */
void set_palette_entry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

/* Programs all 256 DAC entries from `palette`, each with its own index
   write.  Reads only `palette`. */
void upload_palette(const Palette palette);

/* Programs entries first..last (inclusive; none when first > last) with
   colours running evenly from (red0, green0, blue0) to (red1, green1,
   blue1): entry first + n gets start + (end - start) * n / (last - first),
   truncated, of which the low byte is sent.  A one-entry ramp gets the
   start colour.  Indices past 255 wrap to their low byte. */
void palette_ramp(std::uint32_t first, std::uint32_t last, std::uint32_t red0, std::uint32_t green0,
                  std::uint32_t blue0, std::uint32_t red1, std::uint32_t green1, std::uint32_t blue1);

/* ---- Files ---- */

/* The length of `stream` in bytes, its position left where it was; the low
   32 bits of a length past 2 GB. */
std::int32_t file_length(std::FILE* stream);

/* What a loader did, for callers that want to know; callers that ignore it
   go on exactly as before.  A loader never writes past `capacity` bytes.
   The decoding facts are pcx_decode.h's; a loader adds whether the file
   opened. */
struct PcxLoadResult : PcxDecodeResult {
    bool opened = false;
    int error = 0;                  /* errno when not opened */
};

struct TableLoadResult {
    bool opened = false;
    int error = 0;                  /* errno when not opened */
    std::int64_t file_size = 0;
    std::size_t bytes_read = 0;     /* min(file_size, capacity) unless the file shrank */
};

/* pcx_decode (pcx/pcx_decode.h, which says what is read and written) on
   the `size` bytes at `data`; the result says it opened. */
PcxLoadResult decode_pcx(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels,
                         std::size_t capacity, Palette palette);

/* decode_pcx on the file `path`, read in chunks, found the DOS way (case
   ignored) and opened only if it is a regular file.  A file that cannot be
   opened leaves `pixels` and `palette` alone. */
PcxLoadResult load_pcx(const char* path, std::uint8_t* pixels, std::size_t capacity, Palette palette);

/* Copies the first min(length, capacity) bytes of the file `path` (found
   as load_pcx finds it) to `buffer`; no header, no checks of the size,
   which the caller judges from the result. */
TableLoadResult load_table_file(const char* path, std::uint8_t* buffer, std::size_t capacity);

/* ---- Timer and banner ---- */

/* toolkit_state.timer_start_clock = pc_clock(), timer_count = 0. */
void timer_start();
/* toolkit_state.timer_stop_clock = pc_clock(). */
void timer_stop();
/* Two lines on standard output: the compiler that built the program and
   when it was built. */
void print_build_banner();

/* ---- Colour matching ---- */

/* The index of the entry of `palette` nearest to (red, green, blue): the
   exhaustive scan with single-precision component differences, squares
   summed in double and the root rounded to single, keeping an entry only
   when strictly nearer than the best so far, which starts at 256,000.  So
   the lowest index wins a tie of rounded distances, and a colour no entry
   is nearer to than that (huge, infinite, not a number) gives 0.  Reads
   only `palette`; safe to call from several threads at once. */
std::uint8_t nearest_colour(float red, float green, float blue, const Palette palette);

/* A BlendTable into `out` (65,536 bytes): entry (i, s) is the colour of
   entry i of `palette` moved s / 256 of the way toward (red, green, blue),
   matched as nearest_colour matches it, but against toolkit_state.palette:
   `palette` gives only the rows' starting colours.  On the way it plots a
   progress mark per row straight into display memory, not the draw
   surface: on screen row 100, colour i at column (i + 40) mod 256 and
   colour 0 in the three columns after it, in row order, each shown to the
   host.  Rows are shared among threads (colour_match_internal.h sets how
   many), which block every signal but faults, so that those sent to the
   process stay the calling thread's; the call returns when all are done. */
void make_blend_table(float red, float green, float blue, std::uint8_t* out, const Palette palette);

/* make_blend_table's even steps alone, for the shade table, which uses no
   other: entry (i, s) of `out` for s = 0, 2, ..., 254 is make_blend_table's
   own, found in about half its time; the odd steps of `out` are left as
   they were.  The same progress marks, threads and signal handling. */
void make_blend_table_even_steps(float red, float green, float blue, std::uint8_t* out, const Palette palette);

/* A fog table of 256 colours x 64 levels into `out` (16,384 bytes): entry
   i * 64 + j is the entry of `palette` (this one searches its argument)
   nearest in city-block distance to colour i scaled by j / 63, each
   component truncated, strictly nearer than 768 and so the lowest index on
   a tie.  Each entry is also plotted at column i, row 50 + j of
   toolkit_state.draw_surface, which must be set.  Prints "Creating Fog
   table :", a dot for every entry of colours 1..255 and a newline. */
void make_fog_table(std::uint8_t* out, const Palette palette);

/* The shade table (65,536 bytes into `shade`) from a blend table toward
   white (63, 63, 63) and one toward black (0, 0, 0), both 65,536 bytes as
   make_blend_table writes them: row i, level k < 128 is toward_black's step
   254 - 2k, level 128 + k toward_white's step 2k.  Reads only the two tables. */
void interleave_shades(const std::uint8_t* toward_white, const std::uint8_t* toward_black, std::uint8_t* shade);

/* The shade table harnex and the photo importer make for
   toolkit_state.palette: the even steps of the blend table toward white
   into `toward_white`, then those of the one toward black into
   `toward_black` (make_blend_table_even_steps into 65,536 bytes each, rows
   starting from the palette's own colours, each with the progress marks;
   their odd steps are left as they were, as interleave_shades never reads
   them), then their interleave into `shade` (65,536 bytes), which is so
   byte for byte interleave_shades of the two whole blend tables.  `stop`,
   when not null, is asked after each blend table; once it says true
   nothing more is made (neither `toward_black` after the first, nor
   `shade`) and the result is false.  True when `shade` was made. */
bool make_shade_table(std::uint8_t* toward_white, std::uint8_t* toward_black, std::uint8_t* shade,
                      bool (*stop)() = nullptr);

/* ---- Bitmap font and statistics ---- */

/* Loads "font.pcx" from the current folder into a sheet of its own (the
   toolkit's one allocation; a second call releases the first sheet), its
   palette into toolkit_state.palette, and programs the DAC with it.  Sets
   the cursor to (0, 0), the sheet's grid to 53 x 33 glyphs and both
   statistics clocks to 0.  A missing file or a failed allocation is told
   on standard error and leaves a blank sheet, so text draws nothing. */
void font_init();

/* Moves the text cursor to cell `column` of line `row`; draws nothing. */
void text_goto(std::int32_t column, std::int32_t row);

/* Copies glyph `code` (cell code mod 53 of sheet row code / 53) from the
   font sheet onto `surface` with its top left at pixel (6 x column, 8 x
   row) of the cursor, skipping its pixels of colour 0, and moves the
   cursor one cell right.  Nothing is
   checked: the cursor must keep the glyph on the surface and font_init
   must have run. */
void draw_glyph(std::int32_t code, std::uint8_t* surface);

/* `value` in decimal at the cursor, a minus sign first when negative. */
void draw_number(std::int32_t value, std::uint8_t* surface);

/* Every byte of the NUL-terminated `text` as a glyph, from the cursor on;
   no byte is special, a newline included. */
void draw_text(const char* text, std::uint8_t* surface);

/* The overlay, three labelled lines from cell (1, 1) of `surface`: frames
   per second since the previous call (by stats_frame_rate of the clock
   difference), `polygons`, and their product by stats_per_second.  Reads
   pc_clock() into stats_clock and then moves it to stats_prev_clock. */
void draw_stats(std::int32_t polygons, std::uint8_t* surface);

/* The overlay's figures: frames per second for a clock difference of
   `ticks` (100 / (ticks + 0.001), truncated, so 0 ticks give 100,000), and
   frames x polygons held to the 32-bit range rather than wrapped. */
std::int32_t stats_frame_rate(std::int32_t ticks);
std::int32_t stats_per_second(std::int32_t frames, std::int32_t polygons);
