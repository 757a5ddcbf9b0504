/* display_web.cpp - the web page as the display (the browser build).

   The page has one thread, so nothing runs beside the program: at its host
   service points the program itself shows the newest frame on the page's
   <canvas id="screen"> and gives the browser its turn (ASYNCIFY unwinds the
   program's stack into an awaited requestAnimationFrame and rewinds it
   after).  A program that draws frames (one mouse read a frame, as the
   demo polls) gets one frame per animation frame: its turn ends at the
   first service point after a frame's read, since a second frame in the
   same animation frame is never seen.  A program that never reads the
   mouse (the generator's table build) keeps the page for a share of each
   animation frame instead, so its work is not slowed to one step a frame.
   A drawing program whose frames stopped changing with nothing new from
   the page rests: its turn lasts until the page has input for it or asks
   it to stop, since drawing again from the same input draws the same
   frame (the demo's frame is a function of the mouse alone), and a page
   at rest then costs the browser nothing; with the light path on
   (QUORVEL_LIGHT=path) a rest ends after the pointer's idle time too, so
   the path can take the light back.  The browser's
   events arrive in that turn; the page only queues what they said (the
   pointer over the canvas in driver units, DOM button numbers, a key's
   key, code, location and modifier flags) and its own requests (its "End"
   control is a right click; a restart asks to stop).  The program drains
   the queue after each turn, translates (display_web_translate.h) and
   posts; what a key or a click means to the PC is the program's.  While
   the program waits for a key the page is told (Module.onKeyWait), so it
   can say so and take a tap as the key.

   The canvas's drawing buffer is the 320 x 200 picture; its CSS box may be
   any size, and the pointer maps from that box to driver units. */
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "display/display_module.h"
#include "display/display_web_translate.h"
#include "machine/mode13.h"
#include "machine/vga_colours.h"
#include "process/settings.h"

namespace {

/* A program that draws no frames may keep the page to itself this long
   before the browser gets its turn: half a 60 Hz frame, so the browser has
   the rest for the drawing and its events. */
constexpr double work_budget_ms = 8.0;

/* A drawing program rests once this long has passed with no new frame
   and no input: many publication periods, so a frame held back by the
   publication rate has been shown by then. */
constexpr double rest_after_ms = 250.0;

/* Frames are published at most this often: more often than the page's own
   refresh, so the one shown at a turn is at most a few ms old.  A
   publication costs a 64,000-byte compare and copy, a small share of 4 ms. */
constexpr int publications_per_second = 240;

/* What the page queues, one entry an event: [kind, a, b, key, code]. */
enum WebEventKind { web_event_none = 0, web_event_move = 1, web_event_down = 2, web_event_up = 3, web_event_key = 4 };

/* Returns false with a message when the page has no canvas to draw on.
   Otherwise sizes its drawing buffer to the picture and starts listening to
   the pointer, touch and keys.  The page's controls (web/program.js) queue
   into the same record. */
EM_JS(int, web_attach, (), {
    var canvas = Module.canvas || document.getElementById('screen');
    if (!canvas || !canvas.getContext) return 0;
    var context = canvas.getContext('2d');
    if (!context) return 0;
    canvas.width = 320;
    canvas.height = 200;
    var state = { canvas: canvas, context: context, queue: [], stop: false, shown: 0, listeners: [], wake: null };
    /* A resting program wakes for anything queued and for a stop; the
       page's controls post and rouse through these too. */
    state.rouse = function() {
        var wake = state.wake;
        state.wake = null;
        if (wake) wake();
    };
    state.post = function(e) {
        state.queue.push(e);
        state.rouse();
    };
    Module.webDisplay = state;
    /* The box the CSS gives the canvas is what the person sees: driver
       units are whole fractions of it, clamped to the picture. */
    function place(clientX, clientY) {
        var box = canvas.getBoundingClientRect();
        if (box.width <= 0 || box.height <= 0) return;
        var x = Math.floor((clientX - box.left) * 640 / box.width);
        var y = Math.floor((clientY - box.top) * 200 / box.height);
        state.post([1, Math.min(639, Math.max(0, x)), Math.min(199, Math.max(0, y)), "", ""]);
    }
    function listen(target, type, handler, options) {
        target.addEventListener(type, handler, options);
        state.listeners.push([target, type, handler, options]);
    }
    listen(canvas, 'mousemove', function(e) { place(e.clientX, e.clientY); });
    listen(canvas, 'mousedown', function(e) {
        place(e.clientX, e.clientY);
        state.post([2, e.button, 0, "", ""]);
        e.preventDefault();
    });
    listen(window, 'mouseup', function(e) { state.post([3, e.button, 0, "", ""]); });
    listen(canvas, 'contextmenu', function(e) { e.preventDefault(); });
    /* One finger moves the light; a cancelled touch makes no mouse clicks. */
    function touch(e) {
        if (e.touches.length == 1) place(e.touches[0].clientX, e.touches[0].clientY);
        e.preventDefault();
    }
    listen(canvas, 'touchstart', touch, { passive: false });
    listen(canvas, 'touchmove', touch, { passive: false });
    /* Keys typed into the page's own fields are theirs; a key that types
       something, or Enter, Escape, Backspace, Tab, is the program's alone. */
    var own = ['Enter', 'Escape', 'Backspace', 'Tab'];
    listen(window, 'keydown', function(e) {
        var tag = e.target && e.target.tagName;
        if (tag == 'INPUT' || tag == 'TEXTAREA' || tag == 'SELECT') return;
        if (e.key.length == 1 || own.indexOf(e.key) >= 0) e.preventDefault();
        var flags = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                    (e.getModifierState && e.getModifierState('CapsLock') ? 8 : 0) |
                    (e.getModifierState && e.getModifierState('NumLock') ? 16 : 0);
        state.post([4, e.location, flags, e.key, e.code]);
    });
    return 1;
});

EM_JS(void, web_detach, (), {
    var state = Module.webDisplay;
    if (!state) return;
    state.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
    state.listeners = [];
});

/* Draws 64,000 RGBA pixels from wasm memory; the canvas counts frames so
   the page (and its tests) can tell a new one arrived. */
EM_JS(void, web_draw, (const std::uint8_t* rgba), {
    var state = Module.webDisplay;
    if (!state) return;
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 200 * 4);
    state.context.putImageData(new ImageData(pixels, 320, 200), 0, 0);
    state.shown++;
    state.canvas.dataset.frames = String(state.shown);
});

/* Counts the browser's turns and the program frames drawn by each, so the
   page (and its tests) can see one frame is drawn per animation frame. */
EM_JS(void, web_count_turn, (double program_frames), {
    var state = Module.webDisplay;
    if (!state) return;
    state.turns = (state.turns || 0) + 1;
    state.programFrames = program_frames;
});

/* Tells the page whether the program waits for a key (Module.onKeyWait),
   so it can say so and offer a tap for the key. */
EM_JS(void, web_note_key_wait, (int waiting), {
    var state = Module.webDisplay;
    if (state) state.waitingForKey = !!waiting;
    if (Module.onKeyWait) Module.onKeyWait(!!waiting);
});

/* Takes the oldest queued event: its kind (web_event_none when the queue
   is empty), fields[0..1] its numbers, and for a key its key and code as
   UTF-8 in key[key_size] and code[code_size]. */
EM_JS(int, web_next_event, (int* fields, char* key, int key_size, char* code, int code_size), {
    var state = Module.webDisplay;
    if (!state || !state.queue.length) return 0;
    var e = state.queue.shift();
    HEAP32[fields >> 2] = e[1] | 0;
    HEAP32[(fields >> 2) + 1] = e[2] | 0;
    stringToUTF8(String(e[3]), key, key_size);
    stringToUTF8(String(e[4]), code, code_size);
    return e[0];
});

/* True once the page asked the run to stop (a restart). */
EM_JS(int, web_stop_asked, (), {
    return Module.webDisplay && Module.webDisplay.stop ? 1 : 0;
});

EM_ASYNC_JS(void, web_next_animation_frame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});

/* Returns once the page queued something or asked for a stop, or after
   `limit_ms` when it is above 0; meanwhile the page's display record reads
   resting (for the page's tests). */
EM_ASYNC_JS(void, web_next_page_input, (double limit_ms), {
    var state = Module.webDisplay;
    if (!state || state.queue.length || state.stop) return;
    state.resting = true;
    await new Promise(function(resolve) {
        state.wake = resolve;
        if (limit_ms > 0) setTimeout(function() { if (state.wake === resolve) state.rouse(); }, limit_ms);
    });
    state.resting = false;
});

const ProgramServices* program = nullptr;
bool open = false;
double resumed_at = 0;
std::uint64_t frames_at_turn = 0;   /* program frames drawn when the browser last had its turn */
bool draws_frames = false;          /* the program has read the mouse as a frame's start */
bool waiting_for_key = false;       /* the page was told the program waits for a key */
double changed_at = 0;              /* when a new frame was last shown or input last came */
DisplayFrame frame;              /* the newest frame taken */
std::uint32_t rgba[mode13_pixels];

/* Draws the newest published frame if it is new; false when none was. */
bool show_newest_frame() {
    if (!program->take_frame(&frame, frame.serial)) return false;
    changed_at = emscripten_get_now();
    std::uint32_t colour[256];
    vga_dac_to_rgba(frame.dac, colour);
    vga_convert_frame(frame.pixels, colour, rgba);
    web_draw(reinterpret_cast<const std::uint8_t*>(rgba));
    return true;
}

/* Translates and posts everything the page queued; true if it had
   queued anything. */
bool post_page_input() {
    int fields[2] = {0, 0};
    char key[64], code[64];
    bool any = false;
    for (;;) {
        int kind = web_next_event(fields, key, sizeof key, code, sizeof code);
        if (kind == web_event_none) return any;
        any = true;
        HostEvent e{};
        switch (kind) {
        case web_event_move:
            e.kind = HostEvent::pointer_moved;
            e.x = fields[0];
            e.y = fields[1];
            break;
        case web_event_down:
        case web_event_up:
            if (!web_host_button(fields[0], &e.button)) continue;
            e.kind = kind == web_event_down ? HostEvent::button_pressed : HostEvent::button_released;
            break;
        case web_event_key:
            /* The page has its own fullscreen control: Alt+Enter is no key. */
            if (web_key_meaning(key, code, fields[0], static_cast<unsigned>(fields[1]), &e.key, &e.modifiers) !=
                KeyMeaning::key)
                continue;
            e.kind = HostEvent::key_pressed;
            break;
        default:
            continue;
        }
        program->post_event(e);
    }
}

/* Lets the browser run until its next animation frame (or, for a drawing
   program with nothing new for a while, until the page has input for it
   or asks it to stop), then posts what arrived meanwhile and the page's
   stop. */
void give_browser_its_turn() {
    frames_at_turn = program->program_frames();
    web_count_turn(static_cast<double>(frames_at_turn));
    if (draws_frames && emscripten_get_now() - changed_at > rest_after_ms)
        /* With the light path on, the pointer's rest hands the light back
           to the path: a rest lasts no longer than that. */
        web_next_page_input(host_settings().light == LightSource::path ? host_settings().light_idle_seconds * 1000.0 : 0);
    else
        web_next_animation_frame();
    resumed_at = emscripten_get_now();
    if (post_page_input()) changed_at = resumed_at;
    if (web_stop_asked()) {
        HostEvent stop{};
        stop.kind = HostEvent::page_stop;
        program->post_event(stop);
    }
}

bool web_open(const ProgramServices* services, const char*, int, std::string* error) {
    if (open) return true;
    if (!web_attach()) {
        if (error) *error = "the page has no <canvas id=\"screen\"> to draw on";
        return false;
    }
    program = services;
    frame.serial = 0;
    frames_at_turn = services->program_frames();
    draws_frames = false;
    waiting_for_key = false;
    open = true;
    resumed_at = changed_at = emscripten_get_now();
    return true;
}

/* The page hears of a key wait's start and end once each. */
void note_key_wait(bool waiting) {
    if (waiting == waiting_for_key) return;
    waiting_for_key = waiting;
    web_note_key_wait(waiting ? 1 : 0);
}

void web_close() {
    if (!open) return;
    note_key_wait(false);
    show_newest_frame();
    web_detach();
    open = false;
}

bool web_is_open() { return open; }

/* A page cannot move the system pointer; the pointer record already
   forgot any move not yet read. */
void web_warp_pointer(int, int) {}

void web_wait_for_input() {
    note_key_wait(true);
    show_newest_frame();
    give_browser_its_turn();
}

int web_refresh_rate() { return publications_per_second; }

void web_service() {
    if (!open) return;
    note_key_wait(false);
    /* What the page queued since (its controls too) reaches the program
       before it reads the pointer. */
    if (post_page_input()) changed_at = emscripten_get_now();
    if (program->program_frames() != frames_at_turn) {
        draws_frames = true;
    } else if (draws_frames || emscripten_get_now() - resumed_at < work_budget_ms) {
        /* A drawing program's turn comes with its next frame, whatever
           the clock says, so every animation frame has exactly one. */
        return;
    }
    show_newest_frame();
    give_browser_its_turn();
}

const DisplayBackend web_backend = {
    display_module_version, true, web_open, web_close, web_is_open, web_warp_pointer, web_wait_for_input,
    web_service, web_refresh_rate,
};

}  // namespace

const DisplayBackend* acquire_display_backend(std::string*) { return &web_backend; }
