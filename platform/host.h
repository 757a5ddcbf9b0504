/* host.h - starting and stopping the emulated PC on this machine.

   A program's main() calls host_start() first and ends with what
   host_stop() returns; in between it only talks to the PC (pc.h).
   host.cpp is where the host's pieces are put together: the start every
   program shares (process/program.h), the settings (settings.h), the mouse
   script, the recording and, at the end, the window and the check of
   standard output.  Nothing else in the platform calls back into it. */
#pragma once

#include "process/settings.h"

/* Starts the host: start_program() (process/program.h) with
   `program.name`, which prefixes the host's messages; keeps what `program`
   says about itself (settings.h's HostProgram: the window's titles, its
   Esc rule, how it runs without a display); then reads the environment
   settings, loads the mouse script, hands the light to the light path
   when QUORVEL_LIGHT=path asks (mouse_host.h; with QUORVEL_RECORD_LOOP=1
   the recording is finished at the read that ends the loop) and starts
   the recording.  Returns 0,
   or the exit status to end with after a message on standard error (pass
   it on to host_stop()). */
int host_start(const HostProgram& program);

/* The start for a run that only prints a text (--help, --version):
   start_program() with `program.name` and nothing more, so no setting is
   read or refused, no mouse script loaded and no recording started.
   Returns 0 or 1 as host_start() does; end it with host_stop(). */
int host_start_text_only(const HostProgram& program);

/* Closes the window if one is open, finishes the recording (a GIF is put
   in place; with QUORVEL_RECORD_LOOP=1 and the loop not drawn, nothing is
   written and standard error says so) and returns the status to end with:
   `exit_status`, what the program ended on (1 when a recording could not
   be written and it was 0), checked by end_program()
   (process/program.h) for lost standard output.  After a lost display it
   ends the process itself, past the same check: a run that ended its
   normal way (0) because of it says so on standard error and ends with 1;
   a failed one has said why already. */
int host_stop(int exit_status);
