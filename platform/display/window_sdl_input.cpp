/* window_sdl_input.cpp - keys, keypad, modifiers, pointer and buttons. */
#include "display/window_sdl_input.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "display/window_geometry.h"

static_assert(SDL_BUTTON_LEFT == 1 && SDL_BUTTON_MIDDLE == 2 && SDL_BUTTON_RIGHT == 3,
              "window_button_bit numbers buttons as SDL does");

namespace {

constexpr std::size_t key_buffer_size = 15;   /* what the keyboard BIOS holds */
constexpr int centre_x = mode13_driver_centre_x;
constexpr int centre_y = mode13_driver_centre_y;

struct InputRecord {
    std::mutex lock;
    std::condition_variable key_or_quit;

    int driver_x = centre_x, driver_y = centre_y;
    bool moved = false;
    WindowButtons buttons;

    bool warp_requested = false;
    int warp_x = 0, warp_y = 0;
    bool warp_pixel_pending = false;   /* the warp's own motion event is still to come */
    int warp_px = 0, warp_py = 0;

    std::deque<int> keys;
};

InputRecord input;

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

void on_key_down(SdlVideo* v, const SDL_KeyboardEvent& k) {
    if (k.repeat) return;
    SDL_Keycode key = k.keysym.sym;
    Uint16 mod = k.keysym.mod;
    bool enter = k.keysym.scancode == SDL_SCANCODE_RETURN || k.keysym.scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && (mod & KMOD_ALT)) {
        if (!sdl_video_fullscreen_possible(v)) return;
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
    std::lock_guard<std::mutex> hold(input.lock);
    if (input.keys.size() < key_buffer_size) input.keys.push_back(character);
    input.key_or_quit.notify_all();
}

void on_motion(SdlVideo* v, const SDL_MouseMotionEvent& m) {
    int x = 0, y = 0;
    window_pixel_to_driver(sdl_video_pointer_rect(v), m.x, m.y, &x, &y);
    std::lock_guard<std::mutex> hold(input.lock);
    /* Motion from before a warp is stale; the warp's own is no move. */
    if (input.warp_requested) return;
    if (input.warp_pixel_pending) {
        input.warp_pixel_pending = false;
        if (m.x == input.warp_px && m.y == input.warp_py) return;
    }
    input.driver_x = x;
    input.driver_y = y;
    input.moved = true;
}

void on_button(const SDL_MouseButtonEvent& b) {
    unsigned bit = window_button_bit(b.button);
    std::lock_guard<std::mutex> hold(input.lock);
    if (b.type == SDL_MOUSEBUTTONDOWN)
        window_buttons_press(&input.buttons, bit);
    else
        window_buttons_release(&input.buttons, bit);
}

void on_close(const ProgramServices* program) {
    program->request_quit(QuitReason::window_closed);
    std::lock_guard<std::mutex> hold(input.lock);
    input.key_or_quit.notify_all();
}

}  // namespace

void sdl_input_reset() {
    std::lock_guard<std::mutex> hold(input.lock);
    input.driver_x = centre_x;
    input.driver_y = centre_y;
    input.moved = false;
    input.buttons = WindowButtons{};
    input.warp_requested = input.warp_pixel_pending = false;
    input.keys.clear();
}

bool sdl_input_event(SdlVideo* v, const SDL_Event& e, const ProgramServices* program) {
    switch (e.type) {
    case SDL_QUIT:
        on_close(program);
        return false;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            on_close(program);
            return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            return true;
        default:
            return false;
        }
    case SDL_MOUSEMOTION:
        on_motion(v, e.motion);
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        on_button(e.button);
        return false;
    case SDL_KEYDOWN:
        on_key_down(v, e.key);
        return false;
    default:
        return false;
    }
}

void sdl_input_perform_warp(SdlVideo* v) {
    int x, y;
    {
        std::lock_guard<std::mutex> hold(input.lock);
        if (!input.warp_requested) return;
        x = input.warp_x;
        y = input.warp_y;
    }
    Uint32 flags = SDL_GetWindowFlags(v->window);
    bool focused = (flags & (SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MOUSE_FOCUS)) != 0;
    int px = 0, py = 0;
    window_driver_to_pixel(sdl_video_pointer_rect(v), x, y, &px, &py);
    if (focused) {
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_MOUSEMOTION);
        SDL_WarpMouseInWindow(v->window, px, py);
    }
    std::lock_guard<std::mutex> hold(input.lock);
    input.warp_requested = false;
    input.warp_pixel_pending = focused;
    input.warp_px = px;
    input.warp_py = py;
}

void sdl_input_read_pointer(int* driver_x, int* driver_y, bool* moved, unsigned* buttons) {
    std::lock_guard<std::mutex> hold(input.lock);
    *driver_x = input.driver_x;
    *driver_y = input.driver_y;
    *moved = input.moved;
    input.moved = false;
    *buttons = window_buttons_read(&input.buttons);
}

void sdl_input_request_warp(int driver_x, int driver_y) {
    std::lock_guard<std::mutex> hold(input.lock);
    input.warp_requested = true;
    input.warp_x = driver_x;
    input.warp_y = driver_y;
    input.driver_x = driver_x;
    input.driver_y = driver_y;
    input.moved = false;   /* the driver already holds the new place */
}

int sdl_input_wait_key(const ProgramServices* program) {
    std::unique_lock<std::mutex> hold(input.lock);
    for (;;) {
        if (!input.keys.empty()) {
            int key = input.keys.front();
            input.keys.pop_front();
            return key;
        }
        if (program->quit_reason() != QuitReason::none) return display_key_wait_quit;
        input.key_or_quit.wait_for(hold, std::chrono::milliseconds(20));
    }
}

void sdl_input_wake_key_wait() {
    std::lock_guard<std::mutex> hold(input.lock);
    input.key_or_quit.notify_all();
}
