/* window_sdl_translate.cpp - SDL key symbols and buttons to neutral host input. */
#include "display/window_sdl_translate.h"

namespace {

// Turns an SDL key symbol or mouse button number into the program's neutral values, with no state
// kept between calls. A key passes first through the filter for bare modifiers, then the Alt+Enter
// test, and only then is looked up by its place: among the named keys, then among US characters.
// The key code serves for the lookup only when SDL has no place for the key. A modifier is
// recognised by place or by key code, so an ordinary place that the layout turns into Ctrl is
// dropped too.
bool is_bare_modifier(SDL_Scancode code, SDL_Keycode key) {
    switch (code) {
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK: case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_MODE:
        return true;
    default:
        break;
    }
    switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK: case SDLK_MODE:
        return true;
    default:
        return false;
    }
}

/* The US keyboard's unshifted character at a place; 0 for a place without one. */
int us_character(SDL_Scancode code) {
    // SDL numbers the letter places in alphabetical order, so C is two past A and gives 'a' + 2 =
    // 'c'. The digits run 1 to 9 with 0 after 9, which is why 0 has its own case: the sum would
    // make it ':'.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'a' + (code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
    switch (code) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_SPACE: return ' ';
    case SDL_SCANCODE_MINUS: return '-';
    case SDL_SCANCODE_EQUALS: return '=';
    case SDL_SCANCODE_LEFTBRACKET: return '[';
    case SDL_SCANCODE_RIGHTBRACKET: return ']';
    case SDL_SCANCODE_BACKSLASH: return '\\';
    case SDL_SCANCODE_SEMICOLON: return ';';
    case SDL_SCANCODE_APOSTROPHE: return '\'';
    case SDL_SCANCODE_GRAVE: return '`';
    case SDL_SCANCODE_COMMA: return ',';
    case SDL_SCANCODE_PERIOD: return '.';
    case SDL_SCANCODE_SLASH: return '/';
    default: return 0;
    }
}

/* The named key at a place, or 0. */
int named_key(SDL_Scancode code) {
    // Relies on the host_key_f1 values being consecutive: F5 gives host_key_f1 + 4. F13 and above
    // fall through to 0.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return host_key_f1 + (code - SDL_SCANCODE_F1);
    // SDL puts keypad 0 after keypad 9, while the host values count up from host_key_keypad_0;
    // hence the extra 1. Keypad 7 gives host_key_keypad_0 + 1 + 6.
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return host_key_keypad_0 + 1 + (code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_KP_0: return host_key_keypad_0;
    case SDL_SCANCODE_KP_PERIOD: return host_key_keypad_period;
    case SDL_SCANCODE_KP_ENTER: return host_key_keypad_enter;
    case SDL_SCANCODE_KP_DIVIDE: return host_key_keypad_divide;
    case SDL_SCANCODE_KP_MULTIPLY: return host_key_keypad_multiply;
    case SDL_SCANCODE_KP_MINUS: return host_key_keypad_minus;
    case SDL_SCANCODE_KP_PLUS: return host_key_keypad_plus;
    case SDL_SCANCODE_DELETE: return host_key_delete;
    case SDL_SCANCODE_INSERT: return host_key_insert;
    case SDL_SCANCODE_HOME: return host_key_home;
    case SDL_SCANCODE_END: return host_key_end;
    case SDL_SCANCODE_PAGEUP: return host_key_page_up;
    case SDL_SCANCODE_PAGEDOWN: return host_key_page_down;
    case SDL_SCANCODE_UP: return host_key_up;
    case SDL_SCANCODE_DOWN: return host_key_down;
    case SDL_SCANCODE_LEFT: return host_key_left;
    case SDL_SCANCODE_RIGHT: return host_key_right;
    default: return 0;
    }
}

/* A place SDL does not know (a key a tool mapped for the moment): its key
   code, when that is a character a US key has unshifted. */
int character_of_key_code(SDL_Keycode key) {
    // SDLK_DELETE is 127, inside the range tested next, so it must be caught first or it would
    // come out as a plain character.
    if (key == SDLK_DELETE) return host_key_delete;
    if (key > 0 && key < 128) {
        // Folds to lower case, so a letter has the same value here as from us_character: 'A' (65)
        // becomes 97.
        if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
        return key;
    }
    return host_key_other;
}

}  // namespace

// Writes *key and *modifiers only when it returns KeyMeaning::key; for the other results they keep
// what the caller had there.
KeyMeaning sdl_key_meaning(const SDL_Keysym& keysym, int* key, unsigned* modifiers) {
    if (is_bare_modifier(keysym.scancode, keysym.sym)) return KeyMeaning::none;
    Uint16 mod = keysym.mod;
    bool enter = keysym.scancode == SDL_SCANCODE_RETURN || keysym.scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && (mod & KMOD_ALT)) return KeyMeaning::toggle_fullscreen;
    int named = named_key(keysym.scancode);
    int character = us_character(keysym.scancode);
    // The place wins over the layout: on a German keyboard the key that types y sits at the US Z
    // place and is reported as 'z'. A known place in neither table, such as F13, becomes
    // host_key_other without a look at its key code.
    if (named)
        *key = named;
    else if (character)
        *key = character;
    else if (keysym.scancode == SDL_SCANCODE_UNKNOWN)
        *key = character_of_key_code(keysym.sym);
    else
        *key = host_key_other;
    *modifiers = ((mod & KMOD_SHIFT) ? host_modifier_shift : 0u) | ((mod & KMOD_CTRL) ? host_modifier_ctrl : 0u) |
                 ((mod & KMOD_ALT) ? host_modifier_alt : 0u) | ((mod & KMOD_CAPS) ? host_modifier_caps_lock : 0u) |
                 ((mod & KMOD_NUM) ? host_modifier_num_lock : 0u);
    // Shift does not alter the key itself: Shift+A is 'a' with host_modifier_shift set. Each KMOD
    // mask tested above for Shift, Ctrl and Alt covers the left and right keys, so either one sets
    // the bit.
    return KeyMeaning::key;
}

// When this returns false *button is not written, so the result must be tested before the button
// is used.
bool sdl_host_button(int sdl_button, PointerButton* button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: *button = PointerButton::left; return true;
    case SDL_BUTTON_RIGHT: *button = PointerButton::right; return true;
    case SDL_BUTTON_MIDDLE: *button = PointerButton::middle; return true;
    default: return false;
    }
}
