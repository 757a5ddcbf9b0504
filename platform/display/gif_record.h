/* gif_record.h - the presented frames as one looping animated GIF
   (QUORVEL_RECORD=NAME.gif), written with giflib.

   One GIF frame per presented frame that differs from the one before (in
   pixels or colours); a frame presented again unchanged only lengthens the
   one shown.  Each frame's delay is the time, on the program's 100-tick
   clock (a tick is a GIF centisecond), from its presentation to the next
   different frame's, or to the end of the recording for the last; a frame
   shown for less than 2 ticks is given 2, the shortest delay viewers
   honour (they show 0 and 1 as 10).  Colours are the DAC's, each 6-bit
   component v written as (v << 2) | (v >> 4), as the display shows them:
   the first frame's as the file's colour table, and a frame whose DAC
   differs from the first's carries its own.  After the first, a frame
   stores only the smallest rectangle that holds every pixel that changed
   (the whole frame when its colours differ from the frame before), drawn
   over the frame before (disposal: leave in place).  The file loops for ever (NETSCAPE2.0).

   Viewers show GIF pixels square, so by default the file is 320 x 240,
   output row r being source row r * 200 / 240 (rounded down): rows
   repeated, never blended, so every source row is in the file unchanged
   and the source frame comes back exactly.  The raw shape is 320 x 200.

   The file is written whole or not at all (files/durable_file.h): into a
   temporary beside it, renamed over NAME only when the recording finishes
   well.  One recording at a time; the program's thread only. */
#pragma once

#include <cstdint>
#include <string>

#include "machine/mode13.h"

/* The file's shapes: 4:3 (the default) or the display's own rows. */
enum class GifAspect { four_three, raw };

constexpr int gif_width = mode13_width;
constexpr int gif_height(GifAspect aspect) { return aspect == GifAspect::raw ? mode13_height : 240; }

/* The display row that output row `row` of a file `height` rows high shows. */
constexpr int gif_source_row(int row, int height) { return row * mode13_height / height; }

/* The shortest delay written, in centiseconds. */
constexpr int gif_shortest_delay = 2;

/* Starts a recording into `path`: proves the file can be written and
   replaced, and makes its temporary; nothing existing changes.  False with
   a message naming the file and what is wrong in *error; nothing is
   recording then.  A recording under way is abandoned first. */
bool gif_record_start(const std::string& path, GifAspect aspect, std::string* error);

/* While recording: the display's 64,000 pixels and its DAC (6-bit
   components) as presented at tick `now`.  A frame that cannot be written
   is reported once on standard error, naming the file, and ends the
   recording with nothing written; the program goes on. */
void gif_record_frame(const std::uint8_t* pixels, const std::uint8_t dac[256][3], std::int32_t now);

/* Ends the recording at tick `now`: the last frame's delay, the trailer,
   then the file renamed into place.  True when the file is written (or
   nothing was recording); false with the message in *error, the file
   named, when it could not be written or no frame was presented (the old
   file, if any, is then left as it was). */
bool gif_record_finish(std::int32_t now, std::string* error);

/* Ends the recording writing nothing: the temporary is removed, any old
   file stays. */
void gif_record_abandon();

bool gif_record_active();

/* GIF frames stored so far in the recording under way or last finished
   (the frame still open, whose delay is not yet known, included). */
int gif_record_frame_count();
