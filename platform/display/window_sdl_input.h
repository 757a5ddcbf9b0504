/* window_sdl_input.h - the window's keys, pointer and buttons as events.

   The window thread turns SDL events into neutral events posted to the
   program (display_module.h); what they mean to the PC is the program's.
   Only the pointer warp is kept here: a warp the program asked for, and
   the motion events it makes, which are no moves.  One mutex guards that
   record, so either thread may call any function marked so; SDL itself is
   only called from the window thread. */
#pragma once

#include <SDL.h>

#include "display/display_module.h"
#include "display/window_sdl_present.h"

/* Program thread, before the window thread starts: no warp pending. */
void sdl_input_reset();

/* Window thread: takes one event.  Keys and buttons (window_sdl_translate.h), pointer motion
   over the picture and the driver's three buttons are posted to
   `program`, the close button and SDL_QUIT as the window's close; Alt+Enter
   toggles desktop fullscreen where that can work.  Returns true when the
   picture must be drawn again (a size change or exposure). */
bool sdl_input_event(SdlVideo* video, const SDL_Event& event, const ProgramServices* program);

/* Window thread: carries out a warp the program asked for, if any: moves
   the system pointer when the window has focus and marks the warp's own
   motion event as no move. */
void sdl_input_perform_warp(SdlVideo* video);

/* Program thread: DisplayBackend::warp_pointer.  From here on motion from
   before the warp is not posted; one posted before has been. */
void sdl_input_request_warp(int driver_x, int driver_y);
