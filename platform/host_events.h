/* host_events.h - what the display's events do to the emulated PC.

   The pointer, its buttons and the keys go to the machine (pointer.h,
   keyboard.h), which applies the PC's rules; the window's close, the loss
   of the display and the page's stop become the quit request (quit.h) and
   wake a key wait, which looks at the request again.  For a program whose
   Esc ends its run (the demo), the Esc key is the window's close, not a
   key. */
#pragma once

#include "display/display_module.h"

/* Applies `event`.  Safe from any thread (a backend's own, Xlib's
   I/O-error handler); not from a signal handler. */
void apply_host_event(const HostEvent& event);

/* Whether Esc ends the run as closing the window does; off until the host
   says (host_start() from the program's HostProgram).  Program thread,
   before the display opens. */
void host_events_escape_ends_run(bool ends);
