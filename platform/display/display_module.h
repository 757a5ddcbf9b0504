/* display_module.h - everything a program and a display backend share.

   A display backend shows the emulated VGA somewhere (the SDL window, a web
   page, nowhere) and reports what happened there as neutral events: the
   pointer moved, a button or a key was pressed, the window was closed.
   What those mean to the PC (the keyboard BIOS's buffer and characters,
   the mouse driver's buttons) is the program's, applied once whatever the
   backend.  The two sides meet only through the two tables below: the
   program hands the backend its ProgramServices when it opens a display,
   the backend hands the program its DisplayBackend.  The backend touches
   nothing else of the program (no display memory, no DAC, no globals), so
   no executable exports symbols and the backend may run its own thread.

   The picture crosses as published frames: at its host service calls (a
   mouse call, a key wait, a finished frame or progress mark, the switch to
   mode 0x13) the program thread copies display memory and the DAC into one
   locked frame when either changed, at most once per display refresh, and
   always before it waits for a key.  The backend copies the newest frame
   out whenever it is ready to show one. */
#pragma once

#include <cstdint>
#include <string>

#include "machine/host_key.h"
#include "machine/mode13.h"
#include "machine/pointer.h"

/* One published picture. */
struct DisplayFrame {
    std::uint8_t pixels[mode13_pixels];   /* display memory, row-major */
    std::uint8_t dac[256][3];             /* 6-bit DAC entries */
    std::uint64_t serial;                 /* 0: nothing published yet */
};

/* The title the program wants its window to show now. */
struct DisplayTitle {
    std::string text;               /* UTF-8 */
    bool with_frame_rate = false;   /* followed by " — N fps", N the rate the backend sees */
    std::uint64_t serial = 0;       /* 0: none taken yet */
};

/* What happened at the display. */
struct HostEvent {
    enum Kind : std::uint8_t {
        pointer_moved,     /* x, y: the pointer over the picture, driver units 0..639 x 0..199 */
        button_pressed,    /* button */
        button_released,   /* button */
        key_pressed,       /* key (a HostKey), modifiers (HostModifier bits) */
        character_typed,   /* key: a character already made (a terminal's byte; 0 the end of input) */
        window_closed,     /* the person closed the window: the run ends, as by its key */
        display_lost,      /* the display went away: the run ends */
        page_stop,         /* the page asked the run to stop (a restart) */
    };
    Kind kind;
    PointerButton button;
    int x, y;
    int key;
    unsigned modifiers;
};

/* What a backend makes of a key press before posting anything. */
enum class KeyMeaning {
    none,                /* a bare modifier: no key at all */
    key,                 /* a key: post it */
    toggle_fullscreen,   /* Alt+Enter: the display's own, no key */
};

/* The program's side.  Every function is safe to call from any thread. */
struct ProgramServices {
    /* Copies the newest published frame into *out when its serial is not
       `seen`; false, *out untouched, when there is nothing newer. */
    bool (*take_frame)(DisplayFrame* out, std::uint64_t seen);
    /* Hands the program one event; it is applied before this returns.
       Safe from a backend's own threads and from Xlib's I/O-error
       handler; not from a signal handler. */
    void (*post_event)(const HostEvent& event);
    /* How many frames the program has drawn: its mouse position reads, as
       the demo polls once a frame.  The window title's frame rate. */
    std::uint64_t (*program_frames)();
    /* Copies the title the program wants now into *out when its serial is
       not `seen`; false, *out untouched, when it has not changed.  A
       backend with no title of its own (the page) need not ask. */
    bool (*take_title)(DisplayTitle* out, std::uint64_t seen);
};

/* The backend's side.  Called from the program's thread only. */
struct DisplayBackend {
    int version;
    /* False for a backend that shows nothing: the program then publishes
       no frames for it. */
    bool shows_frames;
    /* Opens the display (the switch to mode 0x13) showing `program`'s
       frames, titled as program->take_title says.  `name`, the program's,
       prefixes the backend's own messages.  `scale` 0: the largest whole
       scale that fits.  False with a message for the user in *error.
       `program` outlives the display. */
    bool (*open)(const ProgramServices* program, const char* name, int scale, std::string* error);
    /* Closes it (the switch to text mode).  Harmless when none is open.
       No event is posted after it returns. */
    void (*close)();
    bool (*is_open)();
    /* Puts the system pointer at driver position (x, y) where the system
       allows (mouse function 4); a move it reports from before this call
       must be posted before it returns. */
    void (*warp_pointer)(int driver_x, int driver_y);
    /* The program waits for a key and has none: lets input arrive, posting
       what came, and returns (at once if nothing can come).  May be null
       for a backend whose own thread posts as input comes; the program
       then sleeps until a key is posted. */
    void (*wait_for_input)();
    /* Called at every host service point after any publication; may be
       null.  A single-threaded backend (the web page) shows the newest
       frame, posts its input and yields to its event loop here, at most
       once per refresh. */
    void (*service)();
    /* The display's refresh rate in Hz, 0 when unknown; may be null.
       Frames are published at most this often. */
    int (*refresh_rate)();
};

constexpr int display_module_version = 4;
constexpr const char* window_module_file = "quorvel-window.so";
constexpr const char* window_module_entry = "quorvel_window_module";

/* The one symbol the window module exports. */
extern "C" const DisplayBackend* quorvel_window_module();

/* This build's window, found on the first open: natively the window
   module loaded from beside the program (window_module_loader.cpp); in the
   browser build the page's backend linked in (display_web.cpp).  Null with
   a message in *error when there is none. */
const DisplayBackend* acquire_display_backend(std::string* error);
