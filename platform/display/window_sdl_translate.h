/* window_sdl_translate.h - what SDL's keys and mouse buttons are as
   neutral host input (display_module.h, machine/host_key.h).

   Pure: no SDL call, so it runs without a display.  A key is named by
   its place on the keyboard (its scancode) as a US keyboard labels it;
   a key whose place SDL does not know is named by its key code when that
   is a character.  Alt+Enter (either Enter) is the window's fullscreen
   toggle; bare modifier keys are no key at all. */
#pragma once

#include <SDL.h>

#include "display/display_module.h"

/* Reads `keysym`; for KeyMeaning::key writes the HostKey into *key and
   the HostModifier bits into *modifiers. */
KeyMeaning sdl_key_meaning(const SDL_Keysym& keysym, int* key, unsigned* modifiers);

/* The driver's button for an SDL mouse button number (SDL_BUTTON_LEFT,
   _RIGHT, _MIDDLE) into *button; false for the others (side buttons). */
bool sdl_host_button(int sdl_button, PointerButton* button);
