/* host.h - starting and stopping the emulated PC on this machine.

   A program's main() calls host_start() first and host_stop() last; in
   between it only talks to the PC (pc.h).  host.cpp is where the host's
   pieces are put together: the settings (settings.h), the mouse script,
   the signals (quit_signals.h) and, at the end, the window.  Nothing else in
   the platform calls back into it. */
#pragma once

/* Starts the host: opens closed standard descriptors on /dev/null, reads
   the environment settings, loads the mouse script, installs the signal
   handlers (SIGINT, SIGTERM and SIGHUP become a quit request; other fatal
   signals remove a durable write's temporary before they end the process).
   `program_name` titles the window and prefixes the host's messages.
   Returns 0, or the exit status to end with after a message on standard
   error. */
int host_start(const char* program_name);

/* Closes the window if one is open.  `exit_status` is what the program
   ends with.  After a lost display it ends the process itself: a run that
   ended its normal way (0) because of it says so on standard error and
   ends with 1; a failed one has said why already. */
void host_stop(int exit_status);
