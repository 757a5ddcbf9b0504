/* window.cpp - window.h over the display backend's table.

   The program hands the backend its ProgramServices: the published frame,
   the event handler and the count of its frames; nothing else of the
   program is reachable from the backend. */
#include "display/window.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "display/display_chooser.h"
#include "display/display_null.h"
#include "display/display_publish.h"
#include "machine/keyboard.h"
#include "machine/pointer.h"
#include "process/settings.h"

namespace {

std::atomic<void (*)(const HostEvent&)> event_handler{nullptr};

void post_event(const HostEvent& event) {
    if (void (*apply)(const HostEvent&) = event_handler.load()) apply(event);
}

/* The titles the program gave and the one the window is to show. */
struct TitleRecord {
    std::mutex lock;
    std::string running, key_wait;
    bool waiting = false;
    DisplayTitle now;
};

TitleRecord titles;

/* Under titles.lock: `now` from the rest, its serial moved on when it changed. */
void update_title(bool with_frame_rate) {
    const std::string& text = titles.waiting && !titles.key_wait.empty() ? titles.key_wait : titles.running;
    if (titles.now.serial != 0 && text == titles.now.text && with_frame_rate == titles.now.with_frame_rate) return;
    titles.now.text = text;
    titles.now.with_frame_rate = with_frame_rate;
    ++titles.now.serial;
}

const ProgramServices program_services = {
    display_take_frame,
    post_event,
    display_program_frames,
    window_take_title,
};

/* A threaded backend posts keys as they come; between looks at the quit
   request, which a signal sets without waking anyone, the key wait sleeps
   at most this long. */
constexpr std::chrono::milliseconds key_wait_look_again{20};

const DisplayBackend* opened = nullptr;   /* what window_open opened, until window_close */

/* The backend in charge now: the one opened, else the null backend. */
const DisplayBackend* current() {
    if (opened) return opened;
    static const DisplayBackend* stand_in = [] {
        const DisplayBackend* null = null_display_backend();
        null->open(&program_services, "", 0, nullptr);
        return null;
    }();
    return stand_in;
}

void forget_input() {
    keyboard_clear();
    pointer_reset();
}

}  // namespace

void window_deliver_events_to(void (*apply)(const HostEvent& event)) { event_handler = apply; }

void window_use_titles(const char* running, const char* key_wait) {
    std::lock_guard<std::mutex> hold(titles.lock);
    titles.running = running ? running : "";
    titles.key_wait = key_wait ? key_wait : "";
    titles.waiting = false;
    update_title(titles.now.with_frame_rate);
}

bool window_take_title(DisplayTitle* out, std::uint64_t seen) {
    std::lock_guard<std::mutex> hold(titles.lock);
    if (titles.now.serial == seen) return false;
    *out = titles.now;
    return true;
}

void window_key_wait_begins() {
    std::lock_guard<std::mutex> hold(titles.lock);
    titles.waiting = true;
    update_title(titles.now.with_frame_rate);
}

bool window_open(const char* name, int scale, std::string* error) {
    if (opened && opened->is_open()) return true;
    const DisplayBackend* chosen = choose_display_backend(host_settings().video, error);
    if (!chosen) return false;
    if (chosen->version != display_module_version) {
        if (error) *error = "the display backend is not the one of this build";
        return false;
    }
    forget_input();
    {
        std::lock_guard<std::mutex> hold(titles.lock);
        update_title(host_settings().show_frame_rate);
    }
    if (!chosen->open(&program_services, name, scale, error)) return false;
    opened = chosen;
    display_set_refresh_rate(chosen->refresh_rate ? chosen->refresh_rate() : 0);
    window_service_point(true);
    return true;
}

void window_close() {
    if (!opened) return;
    opened->close();
    opened = nullptr;
    forget_input();
}

bool window_is_open() { return opened && opened->is_open(); }

bool window_shows_frames() { return window_is_open() && opened->shows_frames; }

void window_warp_pointer(int driver_x, int driver_y) { current()->warp_pointer(driver_x, driver_y); }

void window_wait_for_input() {
    const DisplayBackend* backend = current();
    if (backend->wait_for_input)
        backend->wait_for_input();
    else
        keyboard_wait(key_wait_look_again);
}

void window_service_point(bool force) {
    const DisplayBackend* backend = current();
    if (!backend->shows_frames) return;
    display_publish(force);
    if (backend->service) backend->service();
}
