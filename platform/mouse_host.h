/* mouse_host.h - what the mouse driver (machine/mouse_driver.h) gets from
   the host: the QUORVEL_MOUSE script's steps, the quit request, the count
   of the program's frames, the system pointer's warp and the host service
   point. */
#pragma once

#include <vector>

#include "machine/mouse_driver.h"
#include "platform/mouse_script.h"

/* The table pc_real_mode_interrupt() hands the driver. */
const MouseDriverHost& mouse_driver_host();

/* Replaces the pointer by these steps, one per function 3 call; the last
   repeats.  An empty list plays none.  Program thread. */
void mouse_driver_use_script(std::vector<MouseScriptStep> steps);
