/* window.h - the program's calls to its display backend.

   The backend (the SDL window natively, the page in the browser) is found
   on the first window_open() through acquire_display_backend(); until then,
   and in every headless run, no window is open and the calls below do
   nothing.  All of them are for the program's thread. */
#pragma once

#include <string>

/* Opens the window (the switch to mode 0x13) and publishes the cleared
   display at once.  On failure returns false with a message for the user
   in *error.  `scale` 0 picks the largest whole scale that fits. */
bool window_open(const char* title, int scale, std::string* error);

/* Closes the window (the switch to text mode).  Harmless when none is open. */
void window_close();

bool window_is_open();

/* The pointer in driver units (0..639, 0..199) if it moved over the picture
   since the last call (*moved), and the button mask: buttons held now, plus
   any pressed and released since the last call, so a quick click is seen.
   With no window: not moved, no buttons. */
void window_read_pointer(int* driver_x, int* driver_y, bool* moved, unsigned* buttons);

/* Puts the system pointer over the picture at driver position (x, y)
   (mouse function 4). */
void window_warp_pointer(int driver_x, int driver_y);

/* Waits for one key press in the window: its character (0 for a key
   without one), or display_key_wait_quit when a quit request ended the
   wait.  Publishes the display first, so the window shows what the program
   waits over.  Bare modifier keys and Alt+Enter (fullscreen) are no keys. */
int window_wait_key();

/* A host service point: publishes the display if due (always when
   `force`), then lets the backend run its service hook. */
void window_service_point(bool force);
