/* key_characters.cpp - host keys to the BIOS's characters. */
#include "machine/key_characters.h"

#include <cstring>

#include "machine/host_key.h"

namespace {

/* The keypad's character, or -1 for a key that is not the keypad's. */
int keypad_character(int key, bool num_lock) {
    // With Num Lock off the result is 0, still an answer: the caller takes anything from 0 up as
    // the keypad's, and only -1 passes the key on to the other rules.
    if (key >= host_key_keypad_0 && key <= host_key_keypad_9) return num_lock ? '0' + (key - host_key_keypad_0) : 0;
    switch (key) {
    case host_key_keypad_period: return num_lock ? '.' : 0;
    case host_key_keypad_enter: return 13;
    case host_key_keypad_divide: return '/';
    case host_key_keypad_multiply: return '*';
    case host_key_keypad_minus: return '-';
    case host_key_keypad_plus: return '+';
    default: return -1;
    }
}

}  // namespace

int pc_key_character(int key, unsigned modifiers) {
    bool shift = (modifiers & host_modifier_shift) != 0;
    bool ctrl = (modifiers & host_modifier_ctrl) != 0;
    bool caps_lock = (modifiers & host_modifier_caps_lock) != 0;
    int keypad = keypad_character(key, (modifiers & host_modifier_num_lock) != 0);
    if (keypad >= 0) return keypad;
    if (key == 13 || key == 27 || key == 8 || key == 9) return key;
    if (key == ' ') return ' ';
    if (key >= 'a' && key <= 'z') {
        if (ctrl) return key - 'a' + 1;
        // Shift and Caps Lock cancel out: either alone turns 'a' into 'A', both together leave
        // 'a'.
        return (shift != caps_lock) ? key - 'a' + 'A' : key;
    }
    if (ctrl) {
        /* The control codes the keyboard BIOS gives for these three. */
        if (key == '[') return 27;
        if (key == '\\') return 28;
        if (key == ']') return 29;
        return 0;
    }
    // The two strings pair up by index, so they must keep the same order and length: '2' is at
    // index 1, where the other holds '@'.
    static const char unshifted[] = "1234567890-=[]\\;',./`";
    static const char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    // strchr converts its argument to char and also finds the terminating zero, so without this
    // range check host_key_delete (0x100) would match there and come back as 256.
    if (key > 0 && key < 128) {
        const char* at = std::strchr(unshifted, key);
        if (at) return shift ? shifted[at - unshifted] : key;
    }
    return 0;
}
