/* mouse_driver.h - the emulated INT 33h mouse driver.

   Driver coordinates span 0..639 x 0..199 across the mode 0x13 screen.
   The position comes from, in order of precedence: the script the host
   plays (one step per read), the pointer record (pointer.h), or only what
   function 4 set.  Functions 0, 1, 2, 3, 4, 7 and 8 are served; others
   leave the registers alone.  A quit request reads as the right button
   alone, which is how the demo ends.  Program thread only. */
#pragma once

#include <cstdint>

#include "machine/registers.h"

constexpr int mouse_driver_buttons = 3;   /* reported by function 0 */

/* One read's mouse state from a script. */
struct MouseDriverStep {
    bool has_position;   /* false: the position stays where it is */
    std::uint16_t x, y;
    std::uint16_t buttons;
};

/* What the driver needs from the host around it; every entry is set. */
struct MouseDriverHost {
    /* The script's step for this read into *step; false when no script
       plays (then the pointer record is read). */
    bool (*next_script_step)(MouseDriverStep* step);
    /* Whether a script plays, without taking a step. */
    bool (*script_playing)();
    bool (*quit_requested)();
    /* The program read the position: the demo does once a frame. */
    void (*count_program_frame)();
    /* Function 4 without a script: put the system pointer there too. */
    void (*warp_system_pointer)(int driver_x, int driver_y);
    /* Every driver call is a host service point. */
    void (*service_point)();
};

/* Serves the function in regs->eax's low word through `host`. */
void mouse_driver_interrupt(PcRegisters* regs, const MouseDriverHost& host);

/* Where the driver's pointer is now, in driver units. */
void mouse_driver_position(int* x, int* y);

/* Tests only: pointer at the centre, full ranges, hidden, no buttons. */
void mouse_driver_reset_for_tests();
