/* testing.h - what only the tests call: the power-on resets.

   Each reset puts one piece of the emulated PC back as it was when the
   program started, so one test cannot leave state for the next.  Each
   room declares its own reset beside its other operations; this header
   gathers them and adds the one for the whole PC.  None is for the
   programs. */
#pragma once

#include "display/display_publish.h"
#include "files/durable_set.h"
#include "machine/vga.h"
#include "machine/mouse_driver.h"
#include "platform/mouse_host.h"
#include "process/quit.h"
#include "process/settings.h"

/* The whole emulated PC: closes the window, uses `settings`, forgets any
   quit request, text mode, black DAC, cleared display memory and
   publication, no mouse driver state or script, no keys waiting, the
   pointer record at power-on; display events go to the PC. */
void host_reset_for_tests(const HostSettings& settings);
