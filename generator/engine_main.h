/* engine_main.h - harnex's engine-table commands (engine_options.h): a
   batch tool beside the demo's generator.

   A build reads PALETTE, proves that OUTPUT (and --wad's and --preview's
   files) may be replaced before any work, builds the table
   (engine_table.h), shows it and waits for a key only with --show, then
   writes every file whole or not at all (durable_file.h: an interrupted
   or failed run leaves each old file as it was; all are on disk before
   the first is renamed into place) and prints one line on standard
   output saying what it wrote.  --verify and --report read TABLE and
   write nothing but a --preview. */
#pragma once

/* Runs the command in argv (is_engine_command is true for it).  Assumes
   the host is started: with a display when engine_command_shows, text
   only otherwise, the thread pool sized.  Returns the exit status: 0 on
   success and for a table --verify finds exact; 1 for a table that
   differs, and after a message on standard error that names the
   argument or file and what to do, for any bad option, value or file. */
int engine_main(int argc, char** argv);
