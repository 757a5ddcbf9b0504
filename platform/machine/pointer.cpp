/* pointer.cpp - the pointer record under one lock. */
#include "machine/pointer.h"

#include <algorithm>
#include <mutex>

#include "machine/mode13.h"

namespace {

// Keeps the latest pointer position and button state, filled by the reporting functions and
// collected by pointer_read. Position and held buttons persist from read to read, while the moved
// flag and the press latch are used up by one. Each function holds the mutex throughout, so a read
// gets a position, flag and buttons that belong together.
struct PointerRecord {
    std::mutex lock;
    int x = mode13_driver_centre_x, y = mode13_driver_centre_y;
    bool moved = false;
    unsigned held = 0;
    unsigned pressed_since_read = 0;
};

PointerRecord pointer;

}  // namespace

void pointer_move(int driver_x, int driver_y) {
    std::lock_guard<std::mutex> hold(pointer.lock);
    pointer.x = std::clamp(driver_x, 0, mode13_driver_width - 1);
    pointer.y = std::clamp(driver_y, 0, mode13_driver_height - 1);
    pointer.moved = true;
}

void pointer_press(PointerButton button) {
    std::lock_guard<std::mutex> hold(pointer.lock);
    pointer.held |= pointer_button_bit(button);
    pointer.pressed_since_read |= pointer_button_bit(button);
}

void pointer_release(PointerButton button) {
    std::lock_guard<std::mutex> hold(pointer.lock);
    // The latch stays set: left pressed and released before a read leaves held at 0 and the latch
    // at 1, so that read reports 1 and the next 0.
    pointer.held &= ~pointer_button_bit(button);
}

void pointer_read(int* driver_x, int* driver_y, bool* moved, unsigned* buttons) {
    std::lock_guard<std::mutex> hold(pointer.lock);
    *driver_x = pointer.x;
    *driver_y = pointer.y;
    *moved = pointer.moved;
    *buttons = pointer.held | pointer.pressed_since_read;
    // Cleared under the same lock as the copy above, or a press arriving in between would be lost.
    pointer.moved = false;
    pointer.pressed_since_read = 0;
}

void pointer_warp(int driver_x, int driver_y) {
    std::lock_guard<std::mutex> hold(pointer.lock);
    pointer.x = driver_x;
    pointer.y = driver_y;
    pointer.moved = false;
}

void pointer_reset() {
    std::lock_guard<std::mutex> hold(pointer.lock);
    pointer.x = mode13_driver_centre_x;
    pointer.y = mode13_driver_centre_y;
    pointer.moved = false;
    pointer.held = pointer.pressed_since_read = 0;
}
