/* testing.h - what only the tests call: the power-on resets.

   Each reset puts one piece of the emulated PC back as it was when the
   program started, so one test cannot leave state for the next.  None is
   for the programs. */
#pragma once

#include "platform/settings.h"

/* The whole emulated PC: closes the window, uses `settings`, forgets any
   quit request, text mode, black DAC, cleared display memory and
   publication, no mouse driver state. */
void host_reset_for_tests(const HostSettings& settings);

/* The quit request forgotten. */
void quit_reset_for_tests();

/* Text mode, every DAC entry black, write index 0; the DAC generation
   still moves on, so a reader never mistakes the new DAC for the old. */
void vga_reset_for_tests();

/* Nothing published since; the frame serial still moves on. */
void display_publish_reset_for_tests();

/* No script, pointer at the centre, no buttons, no counted reads. */
void mouse_driver_reset_for_tests();

/* Calls `hook` after each step of write_durable_set (each folder made,
   each file written, each old file given its second name, each rename),
   numbered from 0 for each set; when it returns false that step fails as
   a refusal by the system would.  Null: no hook. */
void durable_set_step_hook_for_tests(bool (*hook)(int step));
