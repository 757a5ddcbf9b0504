/* window.h - the program's calls to its display backend.

   Which backend shows the display is chosen by QUORVEL_VIDEO
   (display_chooser.h) on window_open(), the switch to mode 0x13.  While no
   display is open (text mode, and every headless run) the null backend
   stands in: it shows nothing and takes keys from standard input.  What
   the backends report arrives as events (display_module.h) and goes to
   the handler the host names.  All of these are for the program's thread,
   except where said. */
#pragma once

#include <string>

#include "display/display_module.h"

/* Any time before the first display opens: every event any backend posts
   is handed to `apply`, on the thread that posted it. */
void window_deliver_events_to(void (*apply)(const HostEvent& event));

/* The window's titles: `running` from the open on, `key_wait` (null:
   `running` stays) once the program waits for a key.  The frame rate
   follows them when the settings ask (QUORVEL_SHOW_FPS), as they are at
   the open.  Any time; the window shows a change within a few ms. */
void window_use_titles(const char* running, const char* key_wait);

/* Any thread: ProgramServices::take_title.  Copies the title the window
   is to show into *out when its serial is not `seen`. */
bool window_take_title(DisplayTitle* out, std::uint64_t seen);

/* The program starts waiting for a key: the title becomes the key-wait
   one, if there is one.  Any time; harmless when repeated. */
void window_key_wait_begins();

/* Opens the display QUORVEL_VIDEO chooses (the switch to mode 0x13), with
   no keys waiting and the pointer record at power-on, titled with the
   running title (window_use_titles), and publishes the cleared display at
   once.  `name`, the program's, prefixes the backend's messages.  On
   failure returns false with a message for the user in *error.  `scale` 0
   picks the largest whole scale that fits. */
bool window_open(const char* name, int scale, std::string* error);

/* Whether the display open now shows anything (false for the headless
   backend, and when none is open). */
bool window_shows_frames();

/* Closes the display (the switch to text mode) and forgets the keys and
   the pointer it reported.  Harmless when none is open. */
void window_close();

bool window_is_open();

/* Puts the system pointer over the picture at driver position (x, y)
   (mouse function 4), where the backend can. */
void window_warp_pointer(int driver_x, int driver_y);

/* The program waits for a key and the keyboard buffer is empty: lets the
   backend bring input in, or sleeps until a key is posted or the wait is
   woken, at most a few milliseconds (a signal's quit request wakes no
   one).  The caller looks at the buffer and the quit request again. */
void window_wait_for_input();

/* A host service point: publishes the display if due (always when
   `force`), then lets the backend run its service hook.  Nothing for a
   backend that shows no frames. */
void window_service_point(bool force);
