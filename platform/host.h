/* host.h - how the emulated PC is shown and driven on this machine.

   A program's main() calls host_start() first and host_stop() last.  The
   QUORVEL_* environment variables choose the backend and its inputs:

     QUORVEL_VIDEO     window (default, an SDL2 window) or headless
     QUORVEL_SCALE     whole-number window scale; default: largest that fits
     QUORVEL_MOUSE     FILE: the mouse driver replays FILE, one line a read
     QUORVEL_SNAPSHOT  FILE: every switch to text mode writes the display
                       as a 320 x 200 PCX picture

   SIGINT, SIGTERM and closing the window all end up as one quit request,
   which the mouse driver reports as the right button alone and the key
   service reports as an interrupted wait. */
#pragma once

#include <cstdint>
#include <string>

enum class HostVideo { window, headless };

struct HostSettings {
    HostVideo video = HostVideo::window;
    int scale = 0;                 /* 0: the largest whole scale that fits */
    std::string mouse_script;      /* empty: the real pointer */
    std::string snapshot;          /* empty: no snapshot */
};

/* Reads the settings from the environment.  On a bad value prints a message
   naming the variable to standard error and returns false with *status set
   to the exit status the program should end with. */
bool host_settings_from_environment(HostSettings* settings, int* status);

/* Starts the host: reads the environment, loads the mouse script, installs
   the signal handlers.  `program_name` titles the window.  Returns 0, or the
   exit status to end with after a message on standard error. */
int host_start(const char* program_name);

/* Closes the window if one is open and releases everything host_start made. */
void host_stop();

/* True once SIGINT, SIGTERM or the window's close button asked to quit. */
bool host_quit_requested();

/* Why the quit was requested. */
enum class QuitReason { none, signal, window_closed };
QuitReason host_quit_reason();

/* Called by the window backend and the signal handlers. */
void host_request_quit(QuitReason reason);

/* The name given to host_start: the window title and the prefix of the
   host's messages. */
const char* host_program_name();

/* The settings in use (valid after host_start). */
const HostSettings& host_settings();

/* Resets the whole emulated PC to power-on state: text mode, cleared display
   memory, black DAC, no mouse driver state, no quit request.  For tests. */
void host_reset_for_tests(const HostSettings& settings);
