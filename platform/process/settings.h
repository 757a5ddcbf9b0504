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
                       numbered PCX picture; NAME.gif (any case): the
                       presented frames as one looping animated GIF
     QUORVEL_RECORD_ASPECT  4:3 (the default): the GIF is 320 x 240, rows
                       repeated; raw: 320 x 200.  Only with a .gif
     QUORVEL_RECORD_LOOP  1: record exactly one loop of the light path,
                       then the path presses the right button and the run
                       ends; needs QUORVEL_LIGHT=path and QUORVEL_RECORD.
                       0 (the default): record until the run ends
     QUORVEL_LIGHT     pointer (the default): the pointer moves the light;
                       path: the light moves round a built-in path until
                       the pointer moves, and goes back to it once the
                       pointer rests (light_path.h); not with QUORVEL_MOUSE
     QUORVEL_LIGHT_IDLE  SECONDS (1 to 3600, default 10): how long the
                       pointer rests before the path takes the light back
     QUORVEL_SHOW_FPS  1: the window's title ends with the frame rate;
                       0 (the default): it does not
     QUORVEL_THREADS   N (1 to 256): the threads a table is built on;
                       default: one per CPU this process may use

   A leaf: read once by host_start(), then only looked at. */
#pragma once

#include <string>

enum class LightSource { pointer, path };

/* QUORVEL_LIGHT_IDLE's default, in seconds. */
constexpr int light_idle_default_seconds = 10;

struct HostSettings {
    std::string video;             /* a backend's name; empty: the first one */
    int scale = 0;                 /* 0: the largest whole scale that fits */
    std::string mouse_script;      /* empty: the real pointer */
    std::string snapshot;          /* empty: no snapshot */
    std::string record;            /* empty: no frames recorded */
    bool show_frame_rate = false;  /* the title ends with " — N fps" */
    int threads = 0;               /* 0: one per CPU the process may use */
    bool record_raw_aspect = false; /* a GIF of 320 x 200, not 320 x 240 */
    bool record_loop = false;      /* one loop of the light path, then the run ends */
    LightSource light = LightSource::pointer;
    int light_idle_seconds = light_idle_default_seconds;   /* the pointer's rest before the path takes the light back */
};

/* What a program tells the host about itself, from its main()'s glue.
   The texts are the program's own literals: they outlive the run. */
struct HostProgram {
    const char* name;                      /* "quorvel": the prefix of the host's messages */
    const char* title = nullptr;           /* the window's title; null: the name */
    const char* key_wait_title = nullptr;  /* the title once it waits for a key; null: title */
    bool escape_ends_run = false;          /* Esc in its window ends the run as closing it does */
    /* True when only the mouse's right button ends a run (the demo): a
       headless run without a mouse script then ends only by a signal. */
    bool ends_by_mouse = false;
    /* A ready command line that runs it without a display, for the message
       when the window cannot open; null: none. */
    const char* headless_command = nullptr;
};

/* Reads the settings from the environment into *settings.  `video_names`
   lists the QUORVEL_VIDEO values this build knows, ending with a null.
   An empty variable counts as unset.  On a bad value prints a message
   naming the variable and what to give instead (for QUORVEL_VIDEO, the
   names known) to standard error and returns false
   with *status set to the exit status the program should end with;
   *settings is then untouched. */
bool host_settings_from_environment(HostSettings* settings, int* status, const char* const* video_names);

/* QUORVEL_THREADS alone, for a program that reads no other setting: true
   with *threads set to its value (0 when unset or empty); false with
   *message set to what to say after "program: " when it is not a whole
   number from 1 to 256. */
bool thread_setting_from_environment(int* threads, std::string* message);

/* Whether a QUORVEL_RECORD value names a GIF file: it ends in ".gif", in
   any case.  Anything else names a folder of numbered pictures. */
bool record_names_a_gif(const std::string& name);

/* The settings in use.  Written by host_start() (and the tests' reset),
   read by the mode switch and the snapshot. */
const HostSettings& host_settings();
void host_use_settings(const HostSettings& settings);

/* The program's name: the prefix of the host's messages.  "quorvel"
   until start_program() names it. */
const char* host_program_name();
void host_set_program_name(const char* name);

/* What the program said about itself (host_start()); before that, and
   after the tests' reset, only a name with no titles, no Esc rule and no
   headless command. */
const HostProgram& host_program();
void host_use_program(const HostProgram& program);
