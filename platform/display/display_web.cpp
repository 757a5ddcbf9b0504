/* display_web.cpp - the web page as the display (the browser build).

   The page has one thread, so nothing runs beside the program: at its host
   service points the program itself shows the newest frame on the page's
   <canvas id="screen"> and, once its share of an animation frame is used,
   gives the browser its turn (ASYNCIFY unwinds the program's stack into an
   awaited requestAnimationFrame and rewinds it after).  The browser's
   events arrive in that turn and are kept in a small record on the module
   until the program asks: the pointer over the canvas in driver units, the
   buttons held and clicked, up to 15 keys, and the page's own requests
   (its "End" control stands for the right button; a restart asks to quit).

   The canvas's drawing buffer is the 320 x 200 picture; its CSS box may be
   any size, and the pointer maps from that box to driver units. */
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "display/display_module.h"
#include "machine/mode13.h"
#include "machine/vga_colours.h"

namespace {

/* The program may keep the page to itself this long before the browser
   gets its turn: half a 60 Hz frame, so the browser has the rest for the
   drawing and its events. */
constexpr double work_budget_ms = 8.0;

/* Frames are published at most this often: more often than the page's own
   refresh, so the one shown at a turn is at most a few ms old.  A
   publication costs a 64,000-byte compare and copy, a small share of 4 ms. */
constexpr int publications_per_second = 240;

/* Returns false with a message when the page has no canvas to draw on.
   Otherwise sizes its drawing buffer to the picture and starts listening to
   the pointer, touch and keys. */
EM_JS(int, web_attach, (), {
    var canvas = Module.canvas || document.getElementById('screen');
    if (!canvas || !canvas.getContext) return 0;
    var context = canvas.getContext('2d');
    if (!context) return 0;
    canvas.width = 320;
    canvas.height = 200;
    var state = {
        canvas: canvas, context: context, x: 0, y: 0, moved: false,
        held: 0, clicked: 0, keys: [], stop: false, shown: 0, listeners: []
    };
    Module.webDisplay = state;
    /* The box the CSS gives the canvas is what the person sees: driver
       units are whole fractions of it, clamped to the picture. */
    function place(clientX, clientY) {
        var box = canvas.getBoundingClientRect();
        if (box.width <= 0 || box.height <= 0) return;
        var x = Math.floor((clientX - box.left) * 640 / box.width);
        var y = Math.floor((clientY - box.top) * 200 / box.height);
        state.x = Math.min(639, Math.max(0, x));
        state.y = Math.min(199, Math.max(0, y));
        state.moved = true;
    }
    /* DOM buttons 0, 1, 2 are left, middle, right; driver bits 0, 2, 1. */
    function bit(button) { return button == 0 ? 1 : button == 2 ? 2 : button == 1 ? 4 : 0; }
    function listen(target, type, handler, options) {
        target.addEventListener(type, handler, options);
        state.listeners.push([target, type, handler, options]);
    }
    listen(canvas, 'mousemove', function(e) { place(e.clientX, e.clientY); });
    listen(canvas, 'mousedown', function(e) {
        place(e.clientX, e.clientY);
        state.held |= bit(e.button);
        state.clicked |= bit(e.button);
        e.preventDefault();
    });
    listen(window, 'mouseup', function(e) { state.held &= ~bit(e.button); });
    listen(canvas, 'contextmenu', function(e) { e.preventDefault(); });
    /* One finger moves the light; a cancelled touch makes no mouse clicks. */
    function touch(e) {
        if (e.touches.length == 1) place(e.touches[0].clientX, e.touches[0].clientY);
        e.preventDefault();
    }
    listen(canvas, 'touchstart', touch, { passive: false });
    listen(canvas, 'touchmove', touch, { passive: false });
    /* What the keyboard BIOS would store: the character, 0 for keys
       without one; bare modifiers are no keys at all. */
    var named = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };
    var modifiers = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock', 'OS'];
    listen(window, 'keydown', function(e) {
        var tag = e.target && e.target.tagName;
        if (tag == 'INPUT' || tag == 'TEXTAREA' || tag == 'SELECT') return;
        if (modifiers.indexOf(e.key) >= 0) return;
        var code = 0;
        if (e.key.length == 1) {
            code = e.key.charCodeAt(0);
            if (e.ctrlKey && /[a-z]/i.test(e.key)) code &= 31;
            if (code > 127) code = 0;
        } else if (named[e.key] !== undefined) {
            code = named[e.key];
        }
        if (e.key.length == 1 || named[e.key] !== undefined) e.preventDefault();
        if (state.keys.length < 15) state.keys.push(code);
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

/* out[0..3]: x, y, moved, buttons; the clicks and the move are consumed. */
EM_JS(void, web_take_pointer, (int* out), {
    var state = Module.webDisplay;
    var i = out >> 2;
    HEAP32[i] = state.x;
    HEAP32[i + 1] = state.y;
    HEAP32[i + 2] = state.moved ? 1 : 0;
    HEAP32[i + 3] = state.held | state.clicked;
    state.moved = false;
    state.clicked = 0;
});

/* A warp leaves the system pointer where it is (a page cannot move it) but
   forgets any move not yet read, so the next read reports the warp. */
EM_JS(void, web_warp, (int x, int y), {
    var state = Module.webDisplay;
    state.x = x;
    state.y = y;
    state.moved = false;
});

/* The oldest waiting key, or -1. */
EM_JS(int, web_take_key, (), {
    var state = Module.webDisplay;
    return state.keys.length ? state.keys.shift() : -1;
});

/* True once the page asked the run to stop (a restart). */
EM_JS(int, web_stop_asked, (), {
    return Module.webDisplay && Module.webDisplay.stop ? 1 : 0;
});

EM_ASYNC_JS(void, web_next_animation_frame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});

const ProgramServices* program = nullptr;
bool open = false;
double resumed_at = 0;
DisplayFrame frame;              /* the newest frame taken */
std::uint32_t rgba[mode13_pixels];

/* Draws the newest published frame if it is new; false when none was. */
bool show_newest_frame() {
    if (!program->take_frame(&frame, frame.serial)) return false;
    /* ImageData's bytes are red, green, blue, alpha in memory order. */
    std::uint32_t colour[256];
    for (int i = 0; i < 256; ++i) {
        std::uint32_t r = vga_dac_to_8bit(frame.dac[i][0] & 0x3F), g = vga_dac_to_8bit(frame.dac[i][1] & 0x3F),
                      b = vga_dac_to_8bit(frame.dac[i][2] & 0x3F);
        colour[i] = 0xFF000000u | b << 16 | g << 8 | r;
    }
    for (std::size_t i = 0; i < mode13_pixels; ++i) rgba[i] = colour[frame.pixels[i]];
    web_draw(reinterpret_cast<const std::uint8_t*>(rgba));
    return true;
}

/* Lets the browser run until its next animation frame, then turns a page's
   stop into the quit request. */
void give_browser_its_turn() {
    web_next_animation_frame();
    resumed_at = emscripten_get_now();
    if (web_stop_asked()) program->request_quit(QuitReason::signal);
}

bool web_open(const ProgramServices* services, const char*, int, std::string* error) {
    if (open) return true;
    if (!web_attach()) {
        if (error) *error = "the page has no <canvas id=\"screen\"> to draw on";
        return false;
    }
    program = services;
    frame.serial = 0;
    open = true;
    resumed_at = emscripten_get_now();
    return true;
}

void web_close() {
    if (!open) return;
    show_newest_frame();
    web_detach();
    open = false;
}

bool web_is_open() { return open; }

void web_read_pointer(int* driver_x, int* driver_y, bool* moved, unsigned* buttons) {
    int state[4];
    web_take_pointer(state);
    *driver_x = state[0];
    *driver_y = state[1];
    *moved = state[2] != 0;
    *buttons = static_cast<unsigned>(state[3]);
}

void web_warp_pointer(int driver_x, int driver_y) { web_warp(driver_x, driver_y); }

int web_wait_key() {
    while (true) {
        int key = web_take_key();
        if (key >= 0) return key;
        if (program->quit_reason() != QuitReason::none) return display_key_wait_quit;
        show_newest_frame();
        give_browser_its_turn();
    }
}

int web_refresh_rate() { return publications_per_second; }

void web_service() {
    if (!open) return;
    if (emscripten_get_now() - resumed_at < work_budget_ms) return;
    show_newest_frame();
    give_browser_its_turn();
}

const DisplayBackend web_backend = {
    display_module_version, web_open, web_close, web_is_open, web_read_pointer, web_warp_pointer, web_wait_key,
    web_service, web_refresh_rate,
};

}  // namespace

const DisplayBackend* acquire_display_backend(std::string*) { return &web_backend; }
