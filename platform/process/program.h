/* program.h - how every program of ours starts and ends.

   Quorvel, Harnex and quorvel-import (on the page too) all go through
   these two: start_program() first thing in main(), before anything is
   opened or printed, and end_program() on every way out, so that output
   lost on the way is said and shows in the exit status, as careful
   command-line tools do (`prog > /dev/full` fails instead of ending well
   with nothing written).  What the host adds on top (settings, mouse
   script, recording, the window) is host.h's. */
#pragma once

/* Opens closed standard descriptors on /dev/null (std_descriptors.h),
   names the program for the platform's messages (settings.h's
   host_program_name), makes standard output keep its write errors
   (standard_output.h), and installs the signal handlers
   (quit_signals.h): SIGINT, SIGTERM and SIGHUP become a quit request;
   other fatal signals run the registered cleanups (the terminal's settings
   put back here; a durable write's temporary and a durable set's old files
   register their own, files/) before they end the process.  False when a
   standard descriptor cannot be opened, which leaves no way to say so:
   the program then ends with status 1.  Program thread, once. */
bool start_program(const char* program_name);

/* The status to end with, given the one the program ended on: standard
   output is flushed and checked (standard_output.h); when something
   written to it was lost, "NAME: write error on standard output: REASON"
   goes to standard error and a run that had succeeded (0) ends with 1,
   while one that had already failed keeps its own status.  Standard
   output stays usable.  Program thread. */
int end_program(int exit_status);
