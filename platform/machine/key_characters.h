/* key_characters.h - the character the PC keyboard BIOS (US layout) gives
   for a key press.

   Letters: Shift or Caps Lock (not both) make them upper case, Ctrl makes
   them the control codes 1..26.  Digits and punctuation: Shift gives the
   character printed above ('1' -> '!'); Ctrl gives 27, 28, 29 for [, \, ]
   and 0 otherwise.  Enter 13, Escape 27, Backspace 8, Tab 9 and the space
   bar are themselves.  The keypad's digits and '.' give their characters
   with Num Lock on and 0 with it off (cursor keys then); its Enter gives 13
   and its / * - + their characters.  Delete, the function keys, the arrows
   and every other key without a character give 0. */
#pragma once

/* Reads `key` (a HostKey, host_key.h) and `modifiers` (HostModifier
   bits); returns the character, 0 for a key without one.  Pure. */
int pc_key_character(int key, unsigned modifiers);
