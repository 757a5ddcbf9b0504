/* host_key.h - a key press as any host reports it, before the PC's rules.

   A backend names the key, not what it types: for a key that has a
   character on a US keyboard, its unshifted character ('a', '1', '[',
   ' ', and 8 Backspace, 9 Tab, 13 Enter, 27 Escape); for the keypad and
   the keys without a character, one of the codes below.  The modifier
   bits say which of Shift, Ctrl, Alt were held and whether Caps Lock and
   Num Lock were on.  What character the PC makes of it is
   key_characters.h's; bare modifier keys are never reported as keys. */
#pragma once

enum HostKey : int {
    /* 1..127: the key's unshifted US-layout character. */
    host_key_delete = 0x100,
    host_key_insert,
    host_key_home,
    host_key_end,
    host_key_page_up,
    host_key_page_down,
    host_key_up,
    host_key_down,
    host_key_left,
    host_key_right,
    host_key_f1,   /* F1..F12 are host_key_f1 + 0..11 */
    host_key_f12 = host_key_f1 + 11,
    host_key_keypad_0,   /* keypad 0..9 are host_key_keypad_0 + 0..9 */
    host_key_keypad_9 = host_key_keypad_0 + 9,
    host_key_keypad_period,
    host_key_keypad_enter,
    host_key_keypad_divide,
    host_key_keypad_multiply,
    host_key_keypad_minus,
    host_key_keypad_plus,
    host_key_other,   /* any other key without a character (Print Screen, Pause, ...) */
};

enum HostModifier : unsigned {
    host_modifier_shift = 1u << 0,
    host_modifier_ctrl = 1u << 1,
    host_modifier_alt = 1u << 2,
    host_modifier_caps_lock = 1u << 3,   /* on, not held */
    host_modifier_num_lock = 1u << 4,    /* on, not held */
};
