/* keyboard.h - the keyboard BIOS's buffer: the keys pressed and not yet
   read, oldest first, at most 15; a key pressed while it is full is lost,
   as on the PC.

   Every function is safe from any thread: a backend with a thread of its
   own stores keys while the program's thread waits for one. */
#pragma once

#include <chrono>
#include <cstddef>

constexpr std::size_t keyboard_buffer_keys = 15;

/* Stores the character a press of `key` with `modifiers` gives
   (key_characters.h), if the buffer has room. */
void keyboard_press(int key, unsigned modifiers);

/* Stores `character` as it is (a terminal's byte is already a character),
   if the buffer has room. */
void keyboard_store(int character);

/* Takes the oldest key into *character; false, *character untouched, when
   there is none. */
bool keyboard_take(int* character);

/* Sleeps until a key is stored, keyboard_wake() is called, or `longest`
   has passed, whichever is first; returns at once when a key waits or a
   wake came since the last wait.  Says nothing about which: the caller
   looks again. */
void keyboard_wait(std::chrono::milliseconds longest);

/* Ends a keyboard_wait() now, or the next one at once: something else the
   waiter looks at (the quit request) changed. */
void keyboard_wake();

/* Forgets every key and any wake. */
void keyboard_clear();
