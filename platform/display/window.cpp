/* window.cpp - window.h over the display backend's table.

   The program hands the backend its ProgramServices: the published frame,
   the quit request and the count of its frames; nothing else of the
   program is reachable from the backend. */
#include "display/window.h"

#include "display/display_module.h"
#include "display/display_publish.h"
#include "process/quit.h"

namespace {

const ProgramServices program_services = {
    display_take_frame,
    quit_request,
    quit_reason,
    display_program_frames,
};

const DisplayBackend* backend = nullptr;

}  // namespace

bool window_open(const char* title, int scale, std::string* error) {
    if (!backend) {
        const DisplayBackend* found = acquire_display_backend(error);
        if (!found) return false;
        if (found->version != display_module_version) {
            if (error) *error = "the display backend is not the one of this build";
            return false;
        }
        backend = found;
    }
    if (backend->is_open()) return true;
    if (!backend->open(&program_services, title, scale, error)) return false;
    display_set_refresh_rate(backend->refresh_rate ? backend->refresh_rate() : 0);
    window_service_point(true);
    return true;
}

void window_close() {
    if (backend) backend->close();
}

bool window_is_open() { return backend && backend->is_open(); }

void window_read_pointer(int* driver_x, int* driver_y, bool* moved, unsigned* buttons) {
    if (window_is_open()) {
        backend->read_pointer(driver_x, driver_y, moved, buttons);
        return;
    }
    *moved = false;
    *buttons = 0;
}

void window_warp_pointer(int driver_x, int driver_y) {
    if (window_is_open()) backend->warp_pointer(driver_x, driver_y);
}

int window_wait_key() {
    if (!window_is_open()) return display_key_wait_quit;
    window_service_point(true);
    return backend->wait_key();
}

void window_service_point(bool force) {
    if (!window_is_open()) return;
    display_publish(force);
    if (backend->service) backend->service();
}
