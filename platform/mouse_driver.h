/* mouse_driver.h - the emulated INT 33h mouse driver.

   Driver coordinates span 0..639 x 0..199 across the mode 0x13 screen.
   The position comes from, in order of precedence: the QUORVEL_MOUSE
   script, the window's pointer, or only what function 4 set.  Functions
   0, 1, 2, 3, 4, 7 and 8 are served; others leave the registers alone. */
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mouse_script.h"
#include "platform/pc.h"

constexpr int mouse_driver_buttons = 3;   /* reported by function 0 */

void mouse_driver_interrupt(PcRegisters* regs);

/* Replaces the pointer by these steps, one per function 3 call. */
void mouse_driver_use_script(std::vector<MouseScriptStep> steps);

/* Where the driver's pointer is now, in driver units. */
void mouse_driver_position(int* x, int* y);

/* Tests only: no script, pointer at the centre, no buttons, no counted reads. */
void mouse_driver_reset_for_tests();
