/* mouse_host.h - what the mouse driver (machine/mouse_driver.h) gets from
   the host: the QUORVEL_MOUSE script's steps or the light path's
   (QUORVEL_LIGHT=path, light_path.h), the quit request, the count of the
   program's frames, the system pointer's warp and the host service
   point. */
#pragma once

#include <vector>

#include "machine/mouse_driver.h"
#include "platform/light_path.h"
#include "platform/mouse_script.h"

/* The table pc_real_mode_interrupt() hands the driver. */
const MouseDriverHost& mouse_driver_host();

/* Replaces the pointer by these steps, one per function 3 call; the last
   repeats.  An empty list plays none.  Program thread. */
void mouse_driver_use_script(std::vector<MouseScriptStep> steps);

/* Hands the light to the path under the rule of light_path.h, timed by the
   program's clock (pc.h's pc_clock): each read takes the pointer record
   and gives the driver the rule's position and the pointer's buttons.
   While the path holds the light and no display shows frames (a headless
   run, which nothing else paces), a read waits on the clock until the
   path's next step is due, or a quit is requested.  `loop_done`, if not
   null, is called once, at the read that ends a loop_once run, before the
   driver hears the right button.  A script (mouse_driver_use_script)
   comes first.  Program thread. */
void mouse_driver_use_light_path(const LightRuleSettings& settings, void (*loop_done)());

/* Back to the pointer alone. */
void mouse_driver_stop_light_path();
