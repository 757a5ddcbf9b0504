/* keyboard.cpp - the 15-key buffer under one lock. */
#include "machine/keyboard.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "machine/key_characters.h"

namespace {

// Passes characters from the threads that store them to the one that takes them, through one queue
// under one mutex. Storing and waking both notify the condition variable, and a waiter then looks
// at the queue itself.
struct KeyboardBuffer {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<int> keys;
    bool woken = false;
};

KeyboardBuffer keyboard;

}  // namespace

void keyboard_press(int key, unsigned modifiers) { keyboard_store(pc_key_character(key, modifiers)); }

void keyboard_store(int character) {
    std::lock_guard<std::mutex> hold(keyboard.lock);
    // A 0, from a key without a character, takes up a place like any other.
    if (keyboard.keys.size() < keyboard_buffer_keys) keyboard.keys.push_back(character);
    keyboard.changed.notify_all();
}

bool keyboard_take(int* character) {
    std::lock_guard<std::mutex> hold(keyboard.lock);
    if (keyboard.keys.empty()) return false;
    *character = keyboard.keys.front();
    keyboard.keys.pop_front();
    return true;
}

void keyboard_wait(std::chrono::milliseconds longest) {
    std::unique_lock<std::mutex> hold(keyboard.lock);
    // The condition is tested before sleeping too, so a key or wake that came earlier ends the
    // wait at once.
    keyboard.changed.wait_for(hold, longest, [] { return !keyboard.keys.empty() || keyboard.woken; });
    // Cleared however the wait ended, so one wake never cuts short two waits.
    keyboard.woken = false;
}

void keyboard_wake() {
    std::lock_guard<std::mutex> hold(keyboard.lock);
    keyboard.woken = true;
    keyboard.changed.notify_all();
}

void keyboard_clear() {
    std::lock_guard<std::mutex> hold(keyboard.lock);
    keyboard.keys.clear();
    keyboard.woken = false;
}
