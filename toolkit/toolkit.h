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

/* 256 entries of red, green, blue; 6-bit DAC values 0..63. */
typedef std::uint8_t Palette[256][3];

/* A 320 x 200 picture, row stride 320, held in a 65,535-byte buffer. */
constexpr int surface_width = 320;
constexpr int surface_height = 200;
constexpr std::size_t surface_pixels = 64000;
constexpr std::size_t surface_buffer_size = 65535;
constexpr std::size_t table_buffer_size = 65536;   /* 256 x 256 tables */

struct ToolkitState {
    Palette palette;
    std::int32_t font_rows;
    std::int32_t font_columns;
    std::uint8_t* draw_surface;
    std::int32_t stats_prev_clock;
    std::int32_t timer_count;
    std::int32_t timer_start_clock;
    std::int32_t cursor_column;
    std::int32_t cursor_row;
    std::int32_t timer_stop_clock;
    std::int32_t stats_clock;
    std::uint8_t* back_buffer;
    std::uint8_t* font_sheet;
};

extern ToolkitState toolkit_state;

/* Display variables, fixed from program start. */
extern const std::int32_t screen_width;    /* 320 */
extern const std::int32_t screen_height;   /* 200 */
extern const std::int32_t glyph_width;     /* 6 */
extern const std::int32_t glyph_height;    /* 6 */
extern std::uint8_t* const screen;         /* display memory */

/* ---- Display ---- */
void set_video_mode(std::uint16_t mode);
void present_surface(const std::uint8_t* source);
void put_pixel(std::int32_t x, std::int32_t y, std::uint8_t colour);
int get_pixel(std::uint8_t x, std::uint8_t y, const std::uint8_t* surface);

/* ---- Palette (DAC) ---- */
void set_palette_entry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void upload_palette(const Palette palette);
void palette_ramp(std::uint32_t first, std::uint32_t last, std::uint32_t red0, std::uint32_t green0,
                  std::uint32_t blue0, std::uint32_t red1, std::uint32_t green1, std::uint32_t blue1);

/* ---- Files ---- */
std::int32_t file_length(std::FILE* stream);

/* What a loader did, for callers that want to know; callers that ignore it
   go on exactly as before.  A loader never writes past `capacity` bytes. */
struct PcxLoadResult {
    bool opened = false;
    int error = 0;                  /* errno when not opened */
    std::int64_t file_size = 0;
    std::size_t pixels_written = 0; /* decoded bytes stored in the buffer */
    std::int64_t pixel_bytes_consumed = 0; /* encoded bytes taken from offset 128 on */
    bool palette_read = false;      /* false: file too short, palette untouched */
    bool buffer_full = false;       /* decoding stopped at the capacity */
    std::uint8_t bits_per_pixel = 0;/* header byte 3 */
    std::uint8_t planes = 0;        /* header byte 65 */
    int palette_marker = -1;        /* byte at L - 769, -1 when there is none */
};

struct TableLoadResult {
    bool opened = false;
    int error = 0;
    std::int64_t file_size = 0;
    std::size_t bytes_read = 0;
};

/* Decodes PCX bytes already in memory: the same rules as load_pcx. */
PcxLoadResult decode_pcx(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels,
                         std::size_t capacity, Palette palette);

PcxLoadResult load_pcx(const char* path, std::uint8_t* pixels, std::size_t capacity, Palette palette);
TableLoadResult load_table_file(const char* path, std::uint8_t* buffer, std::size_t capacity);

/* ---- Timer and banner ---- */
void timer_start();
void timer_stop();
void print_build_banner();

/* ---- Colour matching ---- */
std::uint8_t nearest_colour(float red, float green, float blue, const Palette palette);
void make_blend_table(float red, float green, float blue, std::uint8_t* out, const Palette palette);
void make_fog_table(std::uint8_t* out, const Palette palette);
/* The shade table (65,536 bytes into `shade`) from a blend table toward
   white (63, 63, 63) and one toward black (0, 0, 0), both 65,536 bytes as
   make_blend_table writes them: row i, level k < 128 is toward_black's step
   254 - 2k, level 128 + k toward_white's step 2k.  Reads only the two tables. */
void interleave_shades(const std::uint8_t* toward_white, const std::uint8_t* toward_black, std::uint8_t* shade);

/* ---- Bitmap font and statistics ---- */
void font_init();
void text_goto(std::int32_t column, std::int32_t row);
void draw_glyph(std::int32_t code, std::uint8_t* surface);
void draw_number(std::int32_t value, std::uint8_t* surface);
void draw_text(const char* text, std::uint8_t* surface);
void draw_stats(std::int32_t polygons, std::uint8_t* surface);

/* The overlay's figures: frames per second for a clock difference of
   `ticks`, and frames x polygons held to the 32-bit range. */
std::int32_t stats_frame_rate(std::int32_t ticks);
std::int32_t stats_per_second(std::int32_t frames, std::int32_t polygons);
