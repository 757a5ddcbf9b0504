/* terminal_key.h - one key press from a terminal, as DOS read one.

   A terminal normally hands a program a whole line after Enter and echoes
   what is typed.  While a program waits for its key, standard input (when
   it is a terminal) is switched to deliver each byte at once, without the
   terminal's echo, since the program echoes the key itself; Ctrl+C still
   sends SIGINT.  The settings are put back when the wait ends, while the
   program is stopped by Ctrl+Z (SIGTSTP) during the wait, and, through
   terminal_restore_now(), before a fatal signal ends the process. */
#pragma once

/* If standard input is a terminal, saves its settings and turns off line
   editing and echo (one byte is a read), and handles SIGTSTP until the
   wait ends (unless it is ignored).  True when it changed anything.
   Program thread only. */
bool terminal_key_mode_enter();

/* Puts back the settings terminal_key_mode_enter saved, if it saved any,
   and SIGTSTP's handling.  Program thread only. */
void terminal_key_mode_leave();

/* The same from a signal handler: async-signal-safe, no allocation. */
void terminal_restore_now();
