/* settings.h - how this run is shown and driven, from the environment.

   The QUORVEL_* environment variables choose the backend and its inputs:

     QUORVEL_VIDEO     the display backend by name: window (default, an
                       SDL2 window) or headless; the names are the
                       display chooser's
     QUORVEL_SCALE     whole-number window scale; default: largest that fits
     QUORVEL_MOUSE     FILE: the mouse driver replays FILE, one line a read
     QUORVEL_SNAPSHOT  FILE: every switch to text mode writes the display
                       as a 320 x 200 PCX picture
     QUORVEL_RECORD    FOLDER: every presented frame is written there as a
                       numbered PCX picture

   A leaf: read once by host_start(), then only looked at. */
#pragma once

#include <string>

struct HostSettings {
    std::string video;             /* a backend's name; empty: the first one */
    int scale = 0;                 /* 0: the largest whole scale that fits */
    std::string mouse_script;      /* empty: the real pointer */
    std::string snapshot;          /* empty: no snapshot */
    std::string record;            /* empty: no frames recorded */
};

/* Reads the settings from the environment into *settings.  `video_names`
   lists the QUORVEL_VIDEO values this build knows, ending with a null.
   On a bad value prints a message naming the variable (and, for
   QUORVEL_VIDEO, the names known) to standard error and returns false
   with *status set to the exit status the program should end with;
   *settings is then untouched. */
bool host_settings_from_environment(HostSettings* settings, int* status, const char* const* video_names);

/* The settings in use.  Written by host_start() (and the tests' reset),
   read by the mode switch and the snapshot. */
const HostSettings& host_settings();
void host_use_settings(const HostSettings& settings);

/* The program's name: the window title and the prefix of the host's
   messages.  "quorvel" until host_start() names it. */
const char* host_program_name();
void host_set_program_name(const char* name);
