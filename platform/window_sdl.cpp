/* window_sdl.cpp - the SDL2 window that shows the emulated VGA.

   One window thread makes every SDL call: it starts SDL, opens the window,
   pumps its events and presents.  It reads display memory as the monitor
   scans it out, while the program may be writing it (a torn frame is what
   the real card showed too), and presents whenever display memory or the
   DAC changed, checking at least every few milliseconds; there is no vsync
   and no cap, so the window keeps up with a fast demo and still shows a
   program that works on display memory directly for a long time.  Each
   frame goes through the DAC into a 320 x 200 ARGB texture, is enlarged by
   whole factors without filtering into a target texture, then filtered into
   the 4:3 rectangle: even, crisp pixels at any window size.  The program's
   thread only meets the window thread through the small shared record
   below (pointer, buttons, keys, warp request), guarded by one mutex.
   This file is built as the module quorvel-window.so (window_module.h),
   which the programs load only when they open a window. */
#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/mouse_driver.h"
#include "platform/pc.h"
#include "platform/vga.h"
#include "platform/window_geometry.h"
#include "platform/window_module.h"

static_assert(SDL_BUTTON_LEFT == 1 && SDL_BUTTON_MIDDLE == 2 && SDL_BUTTON_RIGHT == 3,
              "window_button_bit numbers buttons as SDL does");

namespace {

void sdl_window_notify_quit();
void sdl_window_probe_close();

using Clock = std::chrono::steady_clock;

constexpr int frame_pixels = window_picture_width * window_picture_height;
constexpr std::size_t key_buffer_size = 15;   /* what the keyboard BIOS holds */

struct WindowShared {
    std::mutex lock;
    std::condition_variable wake;   /* open result, keys, quit */

    bool open_done = false;
    bool open_ok = false;
    std::string open_error;
    bool stop = false;

    int driver_x = 320, driver_y = 100;
    bool moved = false;
    WindowButtons buttons;

    bool warp_requested = false;
    int warp_x = 0, warp_y = 0;
    bool warp_pixel_pending = false;   /* the warp's own motion event is still to come */
    int warp_px = 0, warp_py = 0;

    std::deque<int> keys;
};

WindowShared shared;
std::thread window_thread;
std::atomic<bool> window_opened{false};

struct Video {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;      /* 320 x 200, the DAC applied */
    SDL_Texture* upscaled = nullptr;   /* whole multiples of 320 x 200 */
    int upscaled_w = 0, upscaled_h = 0;
    bool render_targets = false;
    int max_texture_w = 0, max_texture_h = 0;
    std::vector<std::uint32_t> converted;   /* when the texture's pitch is not 1280 */
};

void report_open(bool ok, const std::string& error) {
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.open_done = true;
    shared.open_ok = ok;
    shared.open_error = error;
    shared.wake.notify_all();
}

int initial_scale(int requested) {
    if (requested > 0) return requested;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) return window_default_scale(usable.w, usable.h);
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return window_default_scale(mode.w, mode.h);
    return 1;
}

void destroy_video(Video* v) {
    if (v->upscaled) SDL_DestroyTexture(v->upscaled);
    if (v->frame) SDL_DestroyTexture(v->frame);
    if (v->renderer) SDL_DestroyRenderer(v->renderer);
    if (v->window) SDL_DestroyWindow(v->window);
    *v = Video{};
}

bool create_video(Video* v, const char* program_name, int requested_scale, std::string* error) {
    int scale = initial_scale(requested_scale);
    v->window = SDL_CreateWindow(window_title(program_name, -1).c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, window_picture_width * scale,
                                 window_aspect_height * scale, SDL_WINDOW_RESIZABLE);
    if (!v->window) {
        *error = std::string("SDL_CreateWindow failed: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(v->window, window_picture_width, window_aspect_height);
    /* Accelerated if there is one, else the software renderer; never vsync. */
    v->renderer = SDL_CreateRenderer(v->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!v->renderer) v->renderer = SDL_CreateRenderer(v->window, -1, SDL_RENDERER_SOFTWARE);
    if (!v->renderer) {
        *error = std::string("SDL_CreateRenderer failed: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(v->renderer, &info) == 0) {
        v->render_targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        v->max_texture_w = info.max_texture_width;
        v->max_texture_h = info.max_texture_height;
    }
    v->frame = SDL_CreateTexture(v->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 window_picture_width, window_picture_height);
    if (!v->frame) {
        *error = std::string("SDL_CreateTexture failed: ") + SDL_GetError();
        return false;
    }
    SDL_SetTextureScaleMode(v->frame, SDL_ScaleModeNearest);
    /* The light is the only sign of the mouse over the picture. */
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

/* The whole-factor enlargement for the current picture rectangle; false
   when the renderer cannot draw into textures. */
bool ensure_upscaled(Video* v, const WindowRect& rect) {
    if (!v->render_targets) return false;
    int fx = 1, fy = 1;
    window_upscale_factors(rect, v->max_texture_w, v->max_texture_h, &fx, &fy);
    int w = window_picture_width * fx, h = window_picture_height * fy;
    if (v->upscaled && v->upscaled_w == w && v->upscaled_h == h) return true;
    if (v->upscaled) SDL_DestroyTexture(v->upscaled);
    v->upscaled = SDL_CreateTexture(v->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!v->upscaled) {
        v->render_targets = false;
        return false;
    }
    SDL_SetTextureScaleMode(v->upscaled, SDL_ScaleModeLinear);
    v->upscaled_w = w;
    v->upscaled_h = h;
    return true;
}

void upload_frame(Video* v, const std::uint8_t* display, const std::uint32_t argb[256]) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v->frame, nullptr, &pixels, &pitch) != 0) return;
    if (pitch == window_picture_width * 4) {
        vga_convert_frame(display, argb, static_cast<std::uint32_t*>(pixels));
    } else {
        v->converted.resize(frame_pixels);
        vga_convert_frame(display, argb, v->converted.data());
        for (int y = 0; y < window_picture_height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(pixels) + y * pitch, &v->converted[y * window_picture_width],
                        window_picture_width * 4);
    }
    SDL_UnlockTexture(v->frame);
}

void draw(Video* v) {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(v->renderer, &out_w, &out_h);
    WindowRect r = window_picture_rect(out_w, out_h);
    SDL_Rect dest{r.x, r.y, r.w, r.h};
    if (ensure_upscaled(v, r) && SDL_SetRenderTarget(v->renderer, v->upscaled) == 0) {
        SDL_RenderCopy(v->renderer, v->frame, nullptr, nullptr);
        SDL_SetRenderTarget(v->renderer, nullptr);
        SDL_SetRenderDrawColor(v->renderer, 0, 0, 0, 255);
        SDL_RenderClear(v->renderer);
        SDL_RenderCopy(v->renderer, v->upscaled, nullptr, &dest);
    } else {
        SDL_SetRenderTarget(v->renderer, nullptr);
        SDL_SetRenderDrawColor(v->renderer, 0, 0, 0, 255);
        SDL_RenderClear(v->renderer);
        SDL_RenderCopy(v->renderer, v->frame, nullptr, &dest);
    }
    SDL_RenderPresent(v->renderer);
}

WindowRect pointer_rect(Video* v) {
    int w = 0, h = 0;
    SDL_GetWindowSize(v->window, &w, &h);
    return window_picture_rect(w, h);
}

bool is_bare_modifier(SDL_Keycode key) {
    switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK: case SDLK_MODE:
        return true;
    default:
        return false;
    }
}

/* Keypad keys give their character regardless of Shift; with Num Lock off
   the digits are cursor keys, which have none. */
bool keypad_character(SDL_Keycode key, Uint16 mod, int* character) {
    bool num = (mod & KMOD_NUM) != 0;
    switch (key) {
    case SDLK_KP_ENTER: *character = 13; return true;
    case SDLK_KP_DIVIDE: *character = '/'; return true;
    case SDLK_KP_MULTIPLY: *character = '*'; return true;
    case SDLK_KP_MINUS: *character = '-'; return true;
    case SDLK_KP_PLUS: *character = '+'; return true;
    case SDLK_KP_PERIOD: *character = num ? '.' : 0; return true;
    default: break;
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        *character = num ? '1' + (key - SDLK_KP_1) : 0;
        return true;
    }
    if (key == SDLK_KP_0) {
        *character = num ? '0' : 0;
        return true;
    }
    return false;
}

void on_key_down(Video* v, const SDL_KeyboardEvent& k) {
    if (k.repeat) return;
    SDL_Keycode key = k.keysym.sym;
    Uint16 mod = k.keysym.mod;
    bool enter = k.keysym.scancode == SDL_SCANCODE_RETURN || k.keysym.scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && (mod & KMOD_ALT)) {
        /* Desktop fullscreen only: the monitor's mode is never changed. */
        bool full = (SDL_GetWindowFlags(v->window) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(v->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    if (is_bare_modifier(key)) return;
    int character = 0;
    if (!keypad_character(key, mod, &character))
        character = window_key_character(key, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                                         (mod & KMOD_CAPS) != 0);
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.keys.size() < key_buffer_size) shared.keys.push_back(character);
    shared.wake.notify_all();
}

/* Returns true when the picture must be drawn again (size or exposure). */
bool handle_event(Video* v, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        host_request_quit(QuitReason::window_closed);
        return false;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            host_request_quit(QuitReason::window_closed);
            return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            return true;
        default:
            return false;
        }
    case SDL_MOUSEMOTION: {
        int x = 0, y = 0;
        window_pixel_to_driver(pointer_rect(v), e.motion.x, e.motion.y, &x, &y);
        std::lock_guard<std::mutex> hold(shared.lock);
        /* Motion from before a warp is stale; the warp's own is no move. */
        if (shared.warp_requested) return false;
        if (shared.warp_pixel_pending) {
            shared.warp_pixel_pending = false;
            if (e.motion.x == shared.warp_px && e.motion.y == shared.warp_py) return false;
        }
        shared.driver_x = x;
        shared.driver_y = y;
        shared.moved = true;
        return false;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        unsigned bit = window_button_bit(e.button.button);
        std::lock_guard<std::mutex> hold(shared.lock);
        if (e.type == SDL_MOUSEBUTTONDOWN)
            window_buttons_press(&shared.buttons, bit);
        else
            window_buttons_release(&shared.buttons, bit);
        return false;
    }
    case SDL_KEYDOWN:
        on_key_down(v, e.key);
        return false;
    default:
        return false;
    }
}

/* Carries out a warp the program asked for (mouse function 4). */
void perform_warp(Video* v) {
    int x, y;
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        if (!shared.warp_requested) return;
        x = shared.warp_x;
        y = shared.warp_y;
    }
    Uint32 flags = SDL_GetWindowFlags(v->window);
    bool focused = (flags & (SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MOUSE_FOCUS)) != 0;
    int px = 0, py = 0;
    window_driver_to_pixel(pointer_rect(v), x, y, &px, &py);
    if (focused) {
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_MOUSEMOTION);
        SDL_WarpMouseInWindow(v->window, px, py);
    }
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.warp_requested = false;
    shared.warp_pixel_pending = focused;
    shared.warp_px = px;
    shared.warp_py = py;
}

void run_window(std::string program_name, int requested_scale) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");   /* host.cpp owns SIGINT and SIGTERM */
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        report_open(false, std::string("SDL_Init failed: ") + SDL_GetError());
        SDL_Quit();
        return;
    }
    /* With no display SDL falls back to drivers that draw where nobody
       sees; those only when asked for by name (SDL_VIDEODRIVER). */
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0)) {
        SDL_Quit();
        report_open(false, "no display found (neither DISPLAY nor WAYLAND_DISPLAY leads to one)");
        return;
    }
    Video v;
    std::string error;
    if (!create_video(&v, program_name.c_str(), requested_scale, &error)) {
        destroy_video(&v);
        SDL_Quit();
        report_open(false, error);
        return;
    }
    report_open(true, "");

    std::vector<std::uint8_t> shown(frame_pixels), scanned(frame_pixels);
    VgaDacSnapshot dac;
    std::uint32_t argb[256];
    bool have_dac = false, have_frame = false, redraw = true;
    std::uint32_t dac_generation = 0;
    long frames = 0;
    std::uint64_t reads_before = mouse_driver_read_count();
    Clock::time_point title_since = Clock::now(), last_change = title_since;

    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) redraw |= handle_event(&v, e);
        {
            std::lock_guard<std::mutex> hold(shared.lock);
            if (shared.stop) break;
        }
        perform_warp(&v);
        /* A signal handler can only set a flag: pass it on to a waiting key read. */
        if (host_quit_requested()) sdl_window_notify_quit();

        std::memcpy(scanned.data(), pc_display_memory, frame_pixels);
        bool changed = !have_frame || std::memcmp(scanned.data(), shown.data(), frame_pixels) != 0;
        if (!have_dac || vga_dac_generation() != dac_generation) {
            vga_dac_snapshot(&dac);
            vga_dac_to_argb(dac, argb);
            dac_generation = dac.generation;
            have_dac = true;
            changed = true;
        }
        Clock::time_point now = Clock::now();
        if (changed) {
            shown.swap(scanned);
            have_frame = true;
            upload_frame(&v, shown.data(), argb);
            draw(&v);
            ++frames;
            last_change = now;
            redraw = false;
        } else if (redraw) {
            draw(&v);
            redraw = false;
        }
        auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - title_since).count();
        if (since >= 1000) {
            /* A program that polls the mouse once a frame (the demo) is
               timed by its own frames, which an unmoving light makes all
               alike; otherwise by the distinct frames shown. */
            std::uint64_t reads = mouse_driver_read_count();
            long counted = reads != reads_before ? static_cast<long>(reads - reads_before) : frames;
            reads_before = reads;
            int fps = static_cast<int>((counted * 1000 + since / 2) / since);
            SDL_SetWindowTitle(v.window, window_title(program_name.c_str(), fps).c_str());
            frames = 0;
            title_since = now;
        }
        if (!changed) {
            /* Nothing new: look again soon, more often while the picture
               has lately been changing.  A plain sleep, not an event wait:
               SDL's wait wakes itself through a second X connection, which
               can address the window after it is gone and die of an X
               error at close. */
            bool busy = now - last_change < std::chrono::milliseconds(200);
            SDL_Delay(busy ? 1 : 8);
        }
    }
    destroy_video(&v);
    SDL_Quit();
}


bool sdl_window_open(const char* title, int scale, std::string* error) {
    if (window_opened) return true;
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        shared.open_done = shared.open_ok = shared.stop = false;
        shared.open_error.clear();
        shared.driver_x = 320;
        shared.driver_y = 100;
        shared.moved = false;
        shared.buttons = WindowButtons{};
        shared.warp_requested = shared.warp_pixel_pending = false;
        shared.keys.clear();
    }
    /* Signals go to the program's thread, whose waits they are meant to end. */
    sigset_t block, previous;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &block, &previous);
    window_thread = std::thread(run_window, std::string(title ? title : ""), scale);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    bool ok;
    {
        std::unique_lock<std::mutex> hold(shared.lock);
        shared.wake.wait(hold, [] { return shared.open_done; });
        ok = shared.open_ok;
        if (!ok && error) *error = shared.open_error;
    }
    if (!ok) {
        window_thread.join();
        return false;
    }
    window_opened = true;
    return true;
}

void sdl_window_close() {
    if (!window_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        shared.stop = true;
    }
    window_thread.join();
    window_opened = false;
}

bool sdl_window_is_open() { return window_opened; }

void sdl_window_read_pointer(int* driver_x, int* driver_y, bool* moved, unsigned* buttons) {
    std::lock_guard<std::mutex> hold(shared.lock);
    *driver_x = shared.driver_x;
    *driver_y = shared.driver_y;
    *moved = shared.moved;
    shared.moved = false;
    *buttons = window_buttons_read(&shared.buttons);
}

void sdl_window_warp_pointer(int driver_x, int driver_y) {
    if (!window_opened) return;
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.warp_requested = true;
    shared.warp_x = driver_x;
    shared.warp_y = driver_y;
    shared.driver_x = driver_x;
    shared.driver_y = driver_y;
    shared.moved = false;   /* the driver already holds the new place */
}

int sdl_window_wait_key() {
    std::unique_lock<std::mutex> hold(shared.lock);
    for (;;) {
        if (host_quit_requested() && host_quit_reason() == QuitReason::signal) return -1;
        if (!shared.keys.empty()) {
            int key = shared.keys.front();
            shared.keys.pop_front();
            return key;
        }
        if (host_quit_requested() || !window_opened) return 0;
        /* A signal cannot notify; look at the flag now and then. */
        shared.wake.wait_for(hold, std::chrono::milliseconds(20));
    }
}

void sdl_window_notify_quit() {
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.wake.notify_all();
}

Video probe;
std::vector<std::uint32_t> probe_pixels;

bool sdl_window_probe_open(int width, int height, std::string* error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = std::string("SDL_Init failed: ") + SDL_GetError();
        return false;
    }
    int scale = std::max(1, std::min(width / window_picture_width, height / window_aspect_height));
    if (!create_video(&probe, "probe", scale, error)) {
        sdl_window_probe_close();
        return false;
    }
    SDL_SetWindowSize(probe.window, width, height);
    probe_pixels.resize(frame_pixels);
    return true;
}

void sdl_window_probe_present(const std::uint8_t* display, const std::uint32_t argb[256], bool plain) {
    if (plain) {
        for (int i = 0; i < frame_pixels; ++i) probe_pixels[i] = argb[display[i]];
        SDL_UpdateTexture(probe.frame, nullptr, probe_pixels.data(), window_picture_width * 4);
    } else {
        upload_frame(&probe, display, argb);
    }
    draw(&probe);
}

void sdl_window_probe_close() {
    destroy_video(&probe);
    SDL_Quit();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const WindowModule* quorvel_window_module() {
    static const WindowModule table = {
        window_module_version, sdl_window_open,   sdl_window_close,       sdl_window_is_open,
        sdl_window_read_pointer, sdl_window_warp_pointer, sdl_window_wait_key, sdl_window_notify_quit,
        sdl_window_probe_open, sdl_window_probe_present, sdl_window_probe_close,
    };
    return &table;
}
