/* display_publish.h - the program's side of the published frame.

   Display memory and the DAC belong to the program's thread.  A display
   backend sees them only as the copy published here: at a host service
   point the program thread compares display memory and the DAC with what
   it last published and, when either changed, copies both into one frame
   under a lock.  Publishing is limited to once per display refresh unless
   forced, so a demo drawing thousands of frames a second pays one clock
   read per frame and one 64,000-byte copy per refresh. */
#pragma once

#include <cstdint>

#include "display/display_module.h"

/* Program thread.  Publishes display memory and the DAC if they changed
   since the last publication and, unless `force`, the refresh interval
   has passed since it. */
void display_publish(bool force);

/* Any thread: ProgramServices::take_frame.  Copies the newest frame into
   *out when its serial is not `seen`. */
bool display_take_frame(DisplayFrame* out, std::uint64_t seen);

/* Program thread: the shortest time between two publications, from the
   display's refresh rate in Hz (0 or less: 60). */
void display_set_refresh_rate(int hertz);

/* The program drew a frame (the mouse driver counts its position reads);
   any thread may read the count. */
void display_count_program_frame();
std::uint64_t display_program_frames();

/* Tests only: nothing published since; the frame serial still moves on. */
void display_publish_reset_for_tests();
