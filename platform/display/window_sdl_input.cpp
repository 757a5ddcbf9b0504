/* window_sdl_input.cpp - keys, pointer and buttons posted as events. */
#include "display/window_sdl_input.h"

#include <mutex>

#include "display/window_geometry.h"
#include "display/window_sdl_translate.h"

namespace {

// Shared by the program's thread, which asks for a warp, and the window thread, which performs it
// and filters motion; `lock` guards every field. A warp goes from warp_requested to
// warp_pixel_pending, and the next motion event ends it.
struct WarpRecord {
    std::mutex lock;
    bool warp_requested = false;
    int warp_x = 0, warp_y = 0;
    bool warp_pixel_pending = false;   /* the warp's own motion event is still to come */
    int warp_px = 0, warp_py = 0;
};

WarpRecord input;

void post(const ProgramServices* program, HostEvent::Kind kind) {
    HostEvent e{};
    e.kind = kind;
    program->post_event(e);
}

void on_key_down(SdlVideo* v, const SDL_KeyboardEvent& k, const ProgramServices* program) {
    // A held key posts one event, however long SDL repeats it.
    if (k.repeat) return;
    HostEvent e{};
    e.kind = HostEvent::key_pressed;
    switch (sdl_key_meaning(k.keysym, &e.key, &e.modifiers)) {
    case KeyMeaning::none:
        return;
    case KeyMeaning::toggle_fullscreen: {
        if (!sdl_video_fullscreen_possible(v)) return;
        /* Desktop fullscreen only: the monitor's mode is never changed. */
        bool full = (SDL_GetWindowFlags(v->window) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(v->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    case KeyMeaning::key:
        program->post_event(e);
        return;
    }
}

void on_motion(SdlVideo* v, const SDL_MouseMotionEvent& m, const ProgramServices* program) {
    HostEvent e{};
    e.kind = HostEvent::pointer_moved;
    window_pixel_to_driver(sdl_video_pointer_rect(v), m.x, m.y, &e.x, &e.y);
    /* Posted under the lock, so a warp asked for meanwhile comes after it. */
    std::lock_guard<std::mutex> hold(input.lock);
    /* Motion from before a warp is stale; the warp's own is no move. */
    if (input.warp_requested) return;
    // One motion event settles the pending warp, matching or not. Only an exact hit on the warp's
    // pixel is swallowed; anything else is a real move and is posted.
    if (input.warp_pixel_pending) {
        input.warp_pixel_pending = false;
        if (m.x == input.warp_px && m.y == input.warp_py) return;
    }
    // input.lock is held here and is not recursive, so the event handler must not ask for a warp
    // from within this call.
    program->post_event(e);
}

void on_button(const SDL_MouseButtonEvent& b, const ProgramServices* program) {
    HostEvent e{};
    if (!sdl_host_button(b.button, &e.button)) return;
    e.kind = b.type == SDL_MOUSEBUTTONDOWN ? HostEvent::button_pressed : HostEvent::button_released;
    program->post_event(e);
}

}  // namespace

void sdl_input_reset() {
    std::lock_guard<std::mutex> hold(input.lock);
    // The coordinates may stay stale, as they are read only behind these flags.
    input.warp_requested = input.warp_pixel_pending = false;
}

// Returns whether the picture must be drawn again. SDL follows the close of its last window with
// SDL_QUIT, so one click can post window_closed twice.
bool sdl_input_event(SdlVideo* v, const SDL_Event& e, const ProgramServices* program) {
    switch (e.type) {
    case SDL_QUIT:
        post(program, HostEvent::window_closed);
        return false;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            post(program, HostEvent::window_closed);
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
        on_motion(v, e.motion, program);
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        on_button(e.button, program);
        return false;
    case SDL_KEYDOWN:
        on_key_down(v, e.key, program);
        return false;
    default:
        return false;
    }
}

// warp_requested stays set until the pointer has moved, so on_motion drops whatever arrives
// meanwhile.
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
    // With the rectangle at x 0 and 1280 wide, driver x 100 gives pixel 201 * 1280 / 1280 = 201,
    // which on_motion would map back to 100.
    window_driver_to_pixel(sdl_video_pointer_rect(v), x, y, &px, &py);
    if (focused) {
        // Pumping first brings waiting motion into SDL's queue, so the flush discards it too; the
        // warp's own motion comes after.
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_MOUSEMOTION);
        SDL_WarpMouseInWindow(v->window, px, py);
    }
    std::lock_guard<std::mutex> hold(input.lock);
    input.warp_requested = false;
    // Without focus nothing was moved, so no motion of its own is awaited and the request is
    // simply dropped.
    input.warp_pixel_pending = focused;
    input.warp_px = px;
    input.warp_py = py;
}

// Only records the position, since SDL calls belong to the window thread; a second request before
// the warp replaces the first.
void sdl_input_request_warp(int driver_x, int driver_y) {
    std::lock_guard<std::mutex> hold(input.lock);
    input.warp_requested = true;
    input.warp_x = driver_x;
    input.warp_y = driver_y;
}
