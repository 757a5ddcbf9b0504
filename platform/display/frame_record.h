/* frame_record.h - every presented frame recorded (QUORVEL_RECORD): as
   numbered PCX pictures in a folder, or, for a name ending in .gif, as one
   animated GIF (gif_record.h).

   While recording, each time a program finishes writing display memory (a
   whole frame, a progress mark) and when it starts to wait for a key, the
   display and its DAC are written as
   FOLDER/frame-000001.pcx, frame-000002.pcx, ... in the format of the
   snapshot, so a scripted run becomes a sequence of pictures.  Files of an
   earlier, longer recording beyond the last number written are left as
   they are. */
#pragma once

#include <cstdint>
#include <string>

#include "display/gif_record.h"

/* Starts recording into `target`: a name ending in .gif (any case) starts
   a GIF of that shape (gif_record_start); anything else is a folder, made
   if it does not exist (its parent must), numbering from 1 again.  False
   with the reason in *error when it cannot be written or made; recording
   is then off. */
bool frame_record_start(const std::string& target, std::string* error, GifAspect aspect = GifAspect::four_three);

/* Records the display and its DAC as presented at tick `now` of the
   program's clock, if recording.  A frame that cannot be written is
   reported once on standard error, naming the file, and ends the
   recording; the program goes on. */
void frame_record_written(std::int32_t now);

/* Ends the recording at tick `now`: a GIF is finished and put in place
   (gif_record_finish); pictures are already written.  True when nothing
   is left unwritten; false with the message in *error. */
bool frame_record_finish(std::int32_t now, std::string* error);

/* Ends the recording; a GIF under way is abandoned, writing nothing.
   frame_record_count() keeps its value. */
void frame_record_stop();

/* Whether a recording is under way (a folder's, or a GIF not yet finished). */
bool frame_record_active();

/* Frames recorded since the last start: pictures written, or GIF frames. */
int frame_record_count();
