/* window_sdl.cpp - placeholder until the SDL window lands: no window. */
#include "platform/window.h"

bool window_open(const char*, int, std::string* error) {
    *error = "this build has no window support yet";
    return false;
}
void window_close() {}
bool window_is_open() { return false; }
void window_read_pointer(int*, int*, bool* moved, unsigned* buttons) {
    *moved = false;
    *buttons = 0;
}
void window_warp_pointer(int, int) {}
int window_wait_key() { return 0; }
void window_notify_quit() {}
