/* display_null.h - the backend that shows nothing: headless runs, and
   whatever is shown while no display is open.

   The display stays in memory only (it publishes no frames, so a headless
   run pays nothing for a display).  Its keys are standard input's bytes:
   when the program waits for a key, one byte is read, with the terminal's
   one-key rule (terminal_key.h), and posted as a character as it is; the
   end of input posts 0, so runs can be unattended.  A quit request ends
   that read without posting anything. */
#pragma once

#include "display/display_module.h"

const DisplayBackend* null_display_backend();
