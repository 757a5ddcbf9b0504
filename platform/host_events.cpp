/* host_events.cpp - display events to the machine and the quit request. */
#include "platform/host_events.h"

#include <atomic>

#include "machine/keyboard.h"
#include "machine/pointer.h"
#include "process/quit.h"

namespace {

constexpr int escape_key = 27;   /* host_key.h: a key with a character is named by it */

/* Read by whichever thread posts. */
std::atomic<bool> escape_closes{false};

void end_the_run(QuitReason reason) {
    quit_request(reason);
    keyboard_wake();
}

}  // namespace

void apply_host_event(const HostEvent& event) {
    switch (event.kind) {
    case HostEvent::pointer_moved: pointer_move(event.x, event.y); break;
    case HostEvent::button_pressed: pointer_press(event.button); break;
    case HostEvent::button_released: pointer_release(event.button); break;
    case HostEvent::key_pressed:
        if (event.key == escape_key && escape_closes)
            end_the_run(QuitReason::window_closed);
        else
            keyboard_press(event.key, event.modifiers);
        break;
    case HostEvent::character_typed: keyboard_store(event.key); break;
    case HostEvent::window_closed: end_the_run(QuitReason::window_closed); break;
    case HostEvent::display_lost: end_the_run(QuitReason::display_lost); break;
    case HostEvent::page_stop: end_the_run(QuitReason::signal); break;
    }
}

void host_events_escape_ends_run(bool ends) { escape_closes = ends; }
