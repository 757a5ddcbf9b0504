/* window_sdl_input.h - what the window's keys and pointer mean to the PC.

   The window thread turns SDL events into the input record kept here (the
   pointer in driver units, the button mask, the keyboard buffer, a pending
   pointer warp); the program's thread reads and changes it through the
   other calls.  One mutex guards the record, so either thread may call
   any function marked so; SDL itself is only called from the window
   thread. */
#pragma once

#include <SDL.h>

#include "display/display_module.h"
#include "display/window_sdl_present.h"

/* Program thread, before the window thread starts: pointer at the centre,
   no buttons, no keys, no warp. */
void sdl_input_reset();

/* Window thread: takes one event.  Keys go to the buffer, pointer motion
   and buttons to the record, the close button and SDL_QUIT to `program`'s
   quit request (which also wakes a key wait); Alt+Enter toggles desktop
   fullscreen where that can work.  Returns true when the picture must be drawn again (a size
   change or exposure). */
bool sdl_input_event(SdlVideo* video, const SDL_Event& event, const ProgramServices* program);

/* Window thread: carries out a warp the program asked for, if any: moves
   the system pointer when the window has focus and marks the warp's own
   motion event as no move. */
void sdl_input_perform_warp(SdlVideo* video);

/* Program thread: DisplayBackend::read_pointer. */
void sdl_input_read_pointer(int* driver_x, int* driver_y, bool* moved, unsigned* buttons);

/* Program thread: DisplayBackend::warp_pointer.  The record holds the new
   place at once; the window thread moves the system pointer. */
void sdl_input_request_warp(int driver_x, int driver_y);

/* Program thread: DisplayBackend::wait_key.  Returns the oldest buffered
   key, else waits; display_key_wait_quit as soon as `program` reports a
   quit request (a signal sets it without waking anyone, so the wait looks
   now and then). */
int sdl_input_wait_key(const ProgramServices* program);

/* Any thread: wakes a key wait to look at the quit request again. */
void sdl_input_wake_key_wait();
