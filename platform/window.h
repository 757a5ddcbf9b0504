/* window.h - the SDL2 window that shows the emulated VGA (window backend).

   Only the files window_*.cpp include SDL.  The window runs its own thread,
   which owns every SDL call: it pumps events and presents display memory
   through the DAC whenever either changed (no vsync, no cap), and at least
   about 60 times a second while a program works on display memory directly.
   The program's thread only calls the functions below. */
#pragma once

#include <string>

/* Opens the window (the switch to mode 0x13).  On failure returns false with
   a message for the user in *error.  `scale` 0 picks the largest whole scale
   that fits the desktop. */
bool window_open(const char* title, int scale, std::string* error);

/* Closes the window (the switch to text mode).  Harmless when none is open. */
void window_close();

bool window_is_open();

/* The pointer in driver units (0..639, 0..199) if it moved over the picture
   since the last call (*moved), and the button mask: buttons held now, plus
   any pressed and released since the last call, so a quick click is seen. */
void window_read_pointer(int* driver_x, int* driver_y, bool* moved, unsigned* buttons);

/* Puts the system pointer over the picture at driver position (x, y) if the
   window has focus (mouse function 4). */
void window_warp_pointer(int driver_x, int driver_y);

/* Waits for one key press in the window.  Returns its character (0 for a key
   without one), 0 when the window is closed while waiting (that counts as
   the key), or -1 when a quit by signal interrupted the wait.  Keys pressed
   since the window opened wait their turn, up to 15 as in the keyboard
   BIOS's buffer; bare modifier keys and Alt+Enter (fullscreen) are no keys. */
int window_wait_key();

/* Wakes window_wait_key() and the window thread after a quit request. */
void window_notify_quit();
