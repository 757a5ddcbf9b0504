/* display_module.h - everything a program and a display backend share.

   A display backend shows the emulated VGA somewhere (the SDL window, a web
   page) and feeds the mouse driver and the key service from it.  The two
   sides meet only through the two tables below: the program hands the
   backend its ProgramServices when it opens a display, the backend hands
   the program its DisplayBackend.  The backend touches nothing else of the
   program (no display memory, no DAC, no globals), so no executable exports
   symbols and the backend may run its own thread.

   The picture crosses as published frames: at its host service calls (a
   mouse call, a key wait, a finished frame or progress mark, the switch to
   mode 0x13) the program thread copies display memory and the DAC into one
   locked frame when either changed, at most once per display refresh, and
   always before it waits for a key.  The backend copies the newest frame
   out whenever it is ready to show one. */
#pragma once

#include <cstdint>
#include <string>

#include "machine/mode13.h"
#include "process/quit.h"

/* One published picture. */
struct DisplayFrame {
    std::uint8_t pixels[mode13_pixels];   /* display memory, row-major */
    std::uint8_t dac[256][3];             /* 6-bit DAC entries */
    std::uint64_t serial;                 /* 0: nothing published yet */
};

/* The program's side.  Every function is safe to call from any thread. */
struct ProgramServices {
    /* Copies the newest published frame into *out when its serial is not
       `seen`; false, *out untouched, when there is nothing newer. */
    bool (*take_frame)(DisplayFrame* out, std::uint64_t seen);
    /* quit.h's request and query, for a backend's close button and waits. */
    void (*request_quit)(QuitReason reason);
    QuitReason (*quit_reason)();
    /* How many frames the program has drawn: its mouse position reads, as
       the demo polls once a frame.  The window title's frame rate. */
    std::uint64_t (*program_frames)();
};

/* What a key wait returns when it ended without a key. */
constexpr int display_key_wait_quit = -1;   /* a quit request woke it */

/* The backend's side.  Called from the program's thread only. */
struct DisplayBackend {
    int version;
    /* Opens the display (the switch to mode 0x13) showing `program`'s
       frames.  `scale` 0: the largest whole scale that fits.  False with a
       message for the user in *error.  `program` outlives the display. */
    bool (*open)(const ProgramServices* program, const char* title, int scale, std::string* error);
    /* Closes it (the switch to text mode).  Harmless when none is open. */
    void (*close)();
    bool (*is_open)();
    /* The pointer in driver units (0..639, 0..199) if it moved over the
       picture since the last call (*moved), and the button mask: buttons
       held now, plus any pressed and released since the last call. */
    void (*read_pointer)(int* driver_x, int* driver_y, bool* moved, unsigned* buttons);
    /* Puts the pointer at driver position (x, y) where the system allows
       (mouse function 4); later reads report it there. */
    void (*warp_pointer)(int driver_x, int driver_y);
    /* Waits for one key press: its character (0 for a key without one), or
       display_key_wait_quit once a quit was requested (by signal or by the
       display's own close).  Keys pressed since the display opened wait
       their turn, up to 15 as in the keyboard BIOS's buffer. */
    int (*wait_key)();
    /* Called at every host service point after any publication; may be
       null.  A single-threaded backend (the web page) shows the newest
       frame and yields to its event loop here, at most once per refresh. */
    void (*service)();
    /* The display's refresh rate in Hz, 0 when unknown; may be null.
       Frames are published at most this often. */
    int (*refresh_rate)();
};

constexpr int display_module_version = 2;
constexpr const char* window_module_file = "quorvel-window.so";
constexpr const char* window_module_entry = "quorvel_window_module";

/* The one symbol the window module exports. */
extern "C" const DisplayBackend* quorvel_window_module();

/* This build's backend, found on the first open: natively the window
   module loaded from beside the program (window_module_loader.cpp); in the
   browser build the page's backend linked in (display_web.cpp).  Null with
   a message in *error when there is none. */
const DisplayBackend* acquire_display_backend(std::string* error);
