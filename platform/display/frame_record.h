/* frame_record.h - every presented frame as a numbered PCX picture
   (QUORVEL_RECORD).

   While recording, each time a program finishes writing display memory (a
   whole frame, a progress mark) and when it starts to wait for a key, the
   display and its DAC are written as
   FOLDER/frame-000001.pcx, frame-000002.pcx, ... in the format of the
   snapshot, so a scripted run becomes a sequence of pictures.  Files of an
   earlier, longer recording beyond the last number written are left as
   they are. */
#pragma once

#include <string>

/* Starts recording into `folder`, made if it does not exist (its parent
   must).  Numbering starts again at 1.  False with the reason in *error
   when `folder` is not a folder or cannot be made; recording is then off. */
bool frame_record_start(const std::string& folder, std::string* error);

/* Writes the next frame if recording.  A frame that cannot be written is
   reported once on standard error, naming the file, and ends the
   recording; the program goes on. */
void frame_record_written();

/* Ends the recording; frame_record_count() keeps its value. */
void frame_record_stop();

/* Frames written since the last start. */
int frame_record_count();
