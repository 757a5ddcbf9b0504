/* display_web_translate.h - what the page's raw keyboard and mouse facts
   are as neutral host input (display_module.h, machine/host_key.h).

   The page's JavaScript only queues what the browser said; the web
   backend (display_web.cpp) drains the queue and translates here.  Pure
   C++, compiled natively too, so the native tests run it.  A key is named
   by its place (KeyboardEvent.code) as a US keyboard labels it; a key with
   no known place is named by KeyboardEvent.key (its character, unshifted
   by the US layout, or its name; location 3, the keypad, makes digits and
   '.' the keypad's).  Alt+Enter is a fullscreen toggle, as in the window;
   bare modifier keys are no key at all. */
#pragma once

#include <string>

#include "display/display_module.h"

/* The modifier flags the page reads from a KeyboardEvent, as it packs them. */
enum WebKeyFlag : unsigned {
    web_flag_shift = 1u << 0,      /* shiftKey */
    web_flag_ctrl = 1u << 1,       /* ctrlKey */
    web_flag_alt = 1u << 2,        /* altKey */
    web_flag_caps_lock = 1u << 3,  /* getModifierState('CapsLock') */
    web_flag_num_lock = 1u << 4,   /* getModifierState('NumLock') */
};

constexpr int web_location_keypad = 3;   /* KeyboardEvent.DOM_KEY_LOCATION_NUMPAD */

/* Reads a keydown's key, code, location and packed flags; for
   KeyMeaning::key writes the HostKey into *host_key and HostModifier bits
   into *modifiers. */
KeyMeaning web_key_meaning(const std::string& key, const std::string& code, int location, unsigned flags,
                           int* host_key, unsigned* modifiers);

/* The driver's button for a DOM mouse button number (0 left, 1 middle,
   2 right) into *button; false for the others. */
bool web_host_button(int dom_button, PointerButton* button);
