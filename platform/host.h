/* host.h - starting and stopping the emulated PC on this machine.

   A program's main() calls host_start() first and host_stop() last; in
   between it only talks to the PC (pc.h).  host.cpp is where the host's
   pieces are put together: the settings (settings.h), the mouse script,
   the signals (quit_signals.h) and, at the end, the window.  Nothing else in
   the platform calls back into it. */
#pragma once

/* The start every program shares, the importer's too, before anything is
   opened or printed: opens closed standard descriptors on /dev/null, names
   the program for the platform's messages (files.h's case-twin note, ...)
   and installs the signal handlers (SIGINT, SIGTERM and SIGHUP become a
   quit request; other fatal signals remove a durable write's temporary
   and put back a durable set's old files before they end the process).
   False when a standard descriptor cannot be opened, which leaves no way
   to say so. */
bool start_program(const char* program_name);

/* Starts the host: start_program(), then reads the environment settings
   and loads the mouse script; a fatal signal also restores the terminal.
   `program_name` titles the window and prefixes the host's messages.
   Returns 0, or the exit status to end with after a message on standard
   error. */
int host_start(const char* program_name);

/* Closes the window if one is open.  `exit_status` is what the program
   ends with.  After a lost display it ends the process itself: a run that
   ended its normal way (0) because of it says so on standard error and
   ends with 1; a failed one has said why already. */
void host_stop(int exit_status);
