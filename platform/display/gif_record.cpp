/* gif_record.cpp - presented frames into an animated GIF through giflib. */
#include "display/gif_record.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "files/durable_file.h"
#include "machine/vga_colours.h"
#include "process/settings.h"

namespace {

/* One frame as the file shows it: its output rows and its colours. */
struct GifFrame {
    std::vector<std::uint8_t> pixels;   /* gif_width x height */
    std::uint8_t colours[256][3];       /* 8-bit components */
    std::int32_t presented = 0;
};

// The state of the one recording. A frame is built in scratch, swapped into pending until its
// delay is known, and copied to written once it is in the file, where the next frame is compared
// with it.
struct GifRecording {
    bool active = false;
    GifAspect aspect = GifAspect::four_three;
    std::string path;
    DurableFile file;
    GifFileType* gif = nullptr;
    // giflib's write callback can report just a byte count, so the message is kept here for
    // gif_failure() to pick up.
    std::string write_error;   /* the first failed write's message */
    bool has_pending = false;  /* a frame waits for its delay */
    GifFrame pending;
    GifFrame scratch;          /* the next frame is filled here, then swapped with pending */
    bool has_written = false;  /* a frame is in the file: the next is drawn over it */
    GifFrame written;
    // Stays fixed after the header, while written.colours follows each frame; write_frame() needs
    // both comparisons.
    std::uint8_t file_colours[256][3];   /* the file's table: the first frame's */
    int frames = 0;
};

GifRecording recording;

int height() { return gif_height(recording.aspect); }

// A count other than size tells giflib that the write failed. After one failure later writes are
// refused, so the first message is not replaced.
int write_to_file(GifFileType*, const GifByteType* data, int size) {
    if (!recording.write_error.empty()) return 0;
    if (!durable_file_write(&recording.file, data, static_cast<std::size_t>(size), &recording.write_error)) return 0;
    return size;
}

// The file's own message says more than giflib's general write error, so it is preferred.
std::string gif_failure(int code) {
    if (!recording.write_error.empty()) return recording.write_error;
    const char* text = GifErrorString(code);
    return recording.path + ": " + (text ? text : "giflib failed");
}

/* A colour map for giflib, or null when out of memory. */
ColorMapObject* colour_map_of(const GifFrame& frame) {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {frame.colours[i][0], frame.colours[i][1], frame.colours[i][2]};
    return GifMakeMapObject(256, colours);
}

/* The screen, its colours and the loop for ever, before the first frame. */
bool write_header(const GifFrame& first, std::string* error) {
    int code = 0;
    // The user pointer is null because write_to_file() reaches the file through recording.
    recording.gif = EGifOpen(nullptr, write_to_file, &code);
    if (!recording.gif) {
        *error = gif_failure(code);
        return false;
    }
    // The loop and delay extensions belong to GIF89a, so the version is set before the screen
    // descriptor is written.
    EGifSetGifVersion(recording.gif, true);
    ColorMapObject* map = colour_map_of(first);
    if (!map) {
        *error = gif_failure(E_GIF_ERR_NOT_ENOUGH_MEM);
        // The open writer stays in recording.gif; the caller's failure path closes it.
        return false;
    }
    bool ok = EGifPutScreenDesc(recording.gif, gif_width, height(), 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop_for_ever[] = {1, 0, 0};   /* sub-block 1: repeat count 0 */
    // The && chain stops at the first failure, so nothing more is sent after a broken block.
    ok = ok && EGifPutExtensionLeader(recording.gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(recording.gif, sizeof application, application) == GIF_OK &&
         EGifPutExtensionBlock(recording.gif, sizeof loop_for_ever, loop_for_ever) == GIF_OK &&
         EGifPutExtensionTrailer(recording.gif) == GIF_OK;
    if (!ok) *error = gif_failure(recording.gif->Error);
    return ok;
}

/* Appends `frame`, shown `delay` centiseconds: the rectangle that differs
   from the frame in the file, or all of it for the first frame or new
   colours. */
bool write_frame(const GifFrame& frame, int delay, std::string* error) {
    // has_written is set after a complete frame, and a failed one ends the recording, so the
    // header goes out once.
    if (!recording.has_written) {
        if (!write_header(frame, error)) return false;
        std::memcpy(recording.file_colours, frame.colours, sizeof frame.colours);
    }
    const int w = gif_width, h = height();
    // A pixel outside the rectangle keeps the colour it was drawn with, even if its index now
    // means another. New colours therefore need the whole frame redrawn.
    const bool new_colours =
        recording.has_written && std::memcmp(frame.colours, recording.written.colours, sizeof frame.colours) != 0;
    int left = 0, top = 0, right = w - 1, bottom = h - 1;
    if (recording.has_written && !new_colours) {
        // Starts as an empty, inside-out rectangle that the min and max calls below can grow;
        // bottom staying -1 means that no row differed.
        left = w;
        top = h;
        right = bottom = -1;
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* a = &frame.pixels[static_cast<std::size_t>(y) * w];
            const std::uint8_t* b = &recording.written.pixels[static_cast<std::size_t>(y) * w];
            if (std::memcmp(a, b, static_cast<std::size_t>(w)) == 0) continue;
            top = std::min(top, y);
            bottom = y;
            // The rows are known to differ, so both scans stop inside the row. Changes at columns
            // 10 and 50 give x0 = 10 and x1 = 50.
            int x0 = 0, x1 = w - 1;
            while (a[x0] == b[x0]) ++x0;
            while (a[x1] == b[x1]) --x1;
            left = std::min(left, x0);
            right = std::max(right, x1);
        }
        /* Only pixels that came back as they were: one stands for the rest. */
        if (bottom < 0) left = top = right = bottom = 0;
    }
    GraphicsControlBlock control{};
    // Leaving the frame in place is what lets the next one store just its changed rectangle.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    /* A frame without a table of its own is shown with the file's. */
    const bool own_colours = std::memcmp(frame.colours, recording.file_colours, sizeof frame.colours) != 0;
    ColorMapObject* own = own_colours ? colour_map_of(frame) : nullptr;
    if (own_colours && !own) {
        *error = gif_failure(E_GIF_ERR_NOT_ENOUGH_MEM);
        return false;
    }
    bool ok = EGifPutExtension(recording.gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
              EGifPutImageDesc(recording.gif, left, top, right - left + 1, bottom - top + 1, false, own) == GIF_OK;
    // giflib has its own copy by now, and a null map is accepted, so this runs whether or not the
    // calls above worked.
    GifFreeMapObject(own);
    for (int y = top; ok && y <= bottom; ++y) {
        std::uint8_t* row = const_cast<std::uint8_t*>(&frame.pixels[static_cast<std::size_t>(y) * w + left]);
        ok = EGifPutLine(recording.gif, row, right - left + 1) == GIF_OK;
    }
    if (!ok) {
        *error = gif_failure(recording.gif->Error);
        return false;
    }
    // Recorded after the last row has gone out, so written matches what a viewer has on screen at
    // this point.
    recording.written.pixels = frame.pixels;
    std::memcpy(recording.written.colours, frame.colours, sizeof frame.colours);
    recording.has_written = true;
    return true;
}

// Ticks are already centiseconds. From 100 to 101 is 1 tick, raised to 2; 70000 ticks are cut to
// 65535, the most the 16-bit delay field holds.
int delay_between(std::int32_t presented, std::int32_t next) {
    const std::int32_t ticks = next - presented;
    return ticks < gif_shortest_delay ? gif_shortest_delay : std::min<std::int32_t>(ticks, 65535);
}

void close_writer() {
    if (recording.gif) {
        int code = 0;
        /* Frees giflib's record; the trailer it writes goes nowhere once
           the file is abandoned. */
        EGifCloseFile(recording.gif, &code);
        recording.gif = nullptr;
    }
}

// The path and frame count are left alone, so gif_record_frame_count() still answers afterwards.
void end_recording() {
    close_writer();
    recording.active = false;
    recording.has_pending = recording.has_written = false;
    recording.write_error.clear();
}

}  // namespace

bool gif_record_start(const std::string& path, GifAspect aspect, std::string* error) {
    gif_record_abandon();
    recording.path = path;
    recording.aspect = aspect;
    recording.frames = 0;
    recording.file = DurableFile{};
    if (!durable_file_create(&recording.file, path, error)) return false;
    // Set after the temporary exists; until then the other calls treat the recording as off.
    recording.active = true;
    return true;
}

// Works one frame behind: a new picture causes the pending one to be written, since its delay runs
// up to now.
void gif_record_frame(const std::uint8_t* pixels, const std::uint8_t dac[256][3], std::int32_t now) {
    if (!recording.active) return;
    GifFrame& frame = recording.scratch;
    const int h = height();
    frame.pixels.resize(static_cast<std::size_t>(gif_width) * h);
    // At 240 rows, output rows 0 to 5 show source rows 0, 0, 1, 2, 3, 4: each group of six repeats
    // one row.
    for (int y = 0; y < h; ++y)
        std::memcpy(&frame.pixels[static_cast<std::size_t>(y) * gif_width],
                    pixels + static_cast<std::size_t>(gif_source_row(y, h)) * mode13_width, gif_width);
    // The mask keeps the six bits a DAC component has; 63 then becomes 255 and 32 becomes 130.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) frame.colours[i][c] = vga_dac_to_8bit(dac[i][c] & 63);
    frame.presented = now;
    // pending.presented is not touched, so the delay grows: shown at 10, repeated at 15, changed
    // at 30 gives 20.
    if (recording.has_pending && frame.pixels == recording.pending.pixels &&
        std::memcmp(frame.colours, recording.pending.colours, sizeof frame.colours) == 0)
        return;
    if (recording.has_pending) {
        std::string error;
        if (!write_frame(recording.pending, delay_between(recording.pending.presented, now), &error)) {
            std::fprintf(stderr, "%s: QUORVEL_RECORD: %s; recording stopped, nothing written\n", host_program_name(),
                         error.c_str());
            gif_record_abandon();
            return;
        }
    }
    // Exchanges the pixel buffers without copying them; the old pending frame lands in scratch, to
    // be overwritten next time.
    std::swap(recording.pending, frame);
    recording.has_pending = true;
    ++recording.frames;
}

bool gif_record_finish(std::int32_t now, std::string* error) {
    if (!recording.active) return true;
    if (!recording.has_pending) {
        *error = recording.path + ": no frame was shown, so no GIF was written";
        gif_record_abandon();
        return false;
    }
    // The last frame is still pending here, and its delay runs to the end of the recording.
    bool ok = write_frame(recording.pending, delay_between(recording.pending.presented, now), error);
    if (ok) {
        int code = 0;
        GifFileType* gif = recording.gif;
        // Cleared before closing, so that end_recording() does not close the same writer again.
        recording.gif = nullptr;
        if (EGifCloseFile(gif, &code) != GIF_OK) {
            *error = gif_failure(code);
            ok = false;
        }
    }
    // The commit comes after giflib has written its trailer, so an incomplete GIF does not replace
    // the old file.
    ok = ok && durable_file_commit(&recording.file, error);
    if (!ok) durable_file_abandon(&recording.file);
    end_recording();
    return ok;
}

void gif_record_abandon() {
    if (!recording.active) return;
    // The writer is closed while the temporary still exists, as giflib writes a trailer on
    // closing; then the temporary is dropped.
    close_writer();
    durable_file_abandon(&recording.file);
    end_recording();
}

bool gif_record_active() { return recording.active; }

int gif_record_frame_count() { return recording.frames; }
