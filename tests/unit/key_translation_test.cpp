/* key_translation_test.cpp - one table of key presses, each run through
   both backends' translations to the neutral host key (the window's from
   SDL's key symbol, the page's from KeyboardEvent's key, code, location and
   modifier flags) and then the PC's rule, and compared with the character
   the keyboard BIOS gives with a US layout.  Then the mouse buttons of both
   through to the driver's mask. */
#include <gtest/gtest.h>

#include <string>

#include "display/display_web_translate.h"
#include "display/window_sdl_translate.h"
#include "machine/key_characters.h"
#include "machine/pointer.h"
#include "platform/host_events.h"
#include "test_support.h"

namespace {

// Both markers are negative because 0 is already a result of its own: a key press that gives no
// character, such as F1.
constexpr int no_key = -1;       /* a bare modifier */
constexpr int fullscreen = -2;   /* the display's own toggle */

// The page's flags serve as the table's common notation. web_key_meaning takes them as they are,
// while sdl_modifiers turns them into SDL's bits for the window.
constexpr unsigned shift = web_flag_shift, ctrl = web_flag_ctrl, alt = web_flag_alt, caps = web_flag_caps_lock,
                   num = web_flag_num_lock;

// One physical key press described twice, as SDL reports it and as a browser does, with the single
// result both must reach.
struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    const char* key;    /* KeyboardEvent.key */
    const char* code;   /* KeyboardEvent.code */
    // The DOM's key location: 0 standard, 1 left, 2 right, 3 keypad.
    int location;
    unsigned flags;     /* the page's flags; the window's modifiers are the same keys */
    // A character code, 0 for a key without a character, or one of the two negative markers.
    int expected;
};

// Shift, Ctrl and Alt become their left-hand bits whichever key the row names, so Right Ctrl is
// tested with KMOD_LCTRL. For example, ctrl | shift gives KMOD_LCTRL | KMOD_LSHIFT.
Uint16 sdl_modifiers(unsigned flags) {
    return static_cast<Uint16>(((flags & shift) ? KMOD_LSHIFT : 0) | ((flags & ctrl) ? KMOD_LCTRL : 0) |
                               ((flags & alt) ? KMOD_LALT : 0) | ((flags & caps) ? KMOD_CAPS : 0) |
                               ((flags & num) ? KMOD_NUM : 0));
}

// Reduces a translation to one number that can be compared with the table. The meaning is looked
// at first, because key and modifiers go to the PC's rule only when the press is an ordinary key.
int outcome(KeyMeaning meaning, int key, unsigned modifiers) {
    if (meaning == KeyMeaning::none) return no_key;
    if (meaning == KeyMeaning::toggle_fullscreen) return fullscreen;
    return pc_key_character(key, modifiers);
}

// SDL's symbol stays that of the unshifted key, so for Shift+1 the window must derive '!' from the
// modifier, while the page is handed "!" directly. Ctrl keeps the low five bits of a letter or
// bracket: '[' is 0x5B, giving 0x1B = 27, and c gives 3. Ctrl+1 has no such code and gives 0. Caps
// Lock affects letters only, and Shift cancels it there. A keypad digit counts only with Num Lock
// on; off, it is a cursor key and gives 0.
const KeyCase key_cases[] = {
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, "Delete", "Delete", 0, 0, 0},
    {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, "[", "BracketLeft", 0, ctrl, 27},
    {"Ctrl+\\", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, "\\", "Backslash", 0, ctrl, 28},
    {"Ctrl+]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, "]", "BracketRight", 0, ctrl, 29},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, "Enter", "Enter", 0, 0, 13},
    {"Shift+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, "Enter", "Enter", 0, shift, 13},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, "Backspace", "Backspace", 0, 0, 8},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, "Tab", "Tab", 0, 0, 9},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "Escape", "Escape", 0, 0, 27},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, " ", "Space", 0, shift, ' '},
    {"a", SDL_SCANCODE_A, SDLK_a, "a", "KeyA", 0, 0, 'a'},
    {"Shift+a", SDL_SCANCODE_A, SDLK_a, "A", "KeyA", 0, shift, 'A'},
    {"Shift+k", SDL_SCANCODE_K, SDLK_k, "K", "KeyK", 0, shift, 'K'},
    {"Caps Lock q", SDL_SCANCODE_Q, SDLK_q, "Q", "KeyQ", 0, caps, 'Q'},
    {"Caps Lock Shift+q", SDL_SCANCODE_Q, SDLK_q, "q", "KeyQ", 0, caps | shift, 'q'},
    {"Ctrl+c", SDL_SCANCODE_C, SDLK_c, "c", "KeyC", 0, ctrl, 3},
    {"Ctrl+Shift+z", SDL_SCANCODE_Z, SDLK_z, "Z", "KeyZ", 0, ctrl | shift, 26},
    {"1", SDL_SCANCODE_1, SDLK_1, "1", "Digit1", 0, 0, '1'},
    {"Shift+1", SDL_SCANCODE_1, SDLK_1, "!", "Digit1", 0, shift, '!'},
    {"Shift+0", SDL_SCANCODE_0, SDLK_0, ")", "Digit0", 0, shift, ')'},
    {"Caps Lock 5", SDL_SCANCODE_5, SDLK_5, "5", "Digit5", 0, caps, '5'},
    {"Ctrl+1", SDL_SCANCODE_1, SDLK_1, "1", "Digit1", 0, ctrl, 0},
    {"Shift+/", SDL_SCANCODE_SLASH, SDLK_SLASH, "?", "Slash", 0, shift, '?'},
    {"Shift+`", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, "~", "Backquote", 0, shift, '~'},
    {"Shift+'", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, "\"", "Quote", 0, shift, '"'},
    {"Shift+=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, "+", "Equal", 0, shift, '+'},
    {"-", SDL_SCANCODE_MINUS, SDLK_MINUS, "-", "Minus", 0, 0, '-'},
    {"Keypad 7, Num Lock on", SDL_SCANCODE_KP_7, SDLK_KP_7, "7", "Numpad7", 3, num, '7'},
    {"Keypad 7, Num Lock off", SDL_SCANCODE_KP_7, SDLK_KP_7, "Home", "Numpad7", 3, 0, 0},
    {"Keypad 0, Num Lock on", SDL_SCANCODE_KP_0, SDLK_KP_0, "0", "Numpad0", 3, num, '0'},
    {"Keypad 0, Num Lock off", SDL_SCANCODE_KP_0, SDLK_KP_0, "Insert", "Numpad0", 3, 0, 0},
    {"Keypad ., Num Lock on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, ".", "NumpadDecimal", 3, num, '.'},
    {"Keypad ., Num Lock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, "Delete", "NumpadDecimal", 3, 0, 0},
    {"Keypad 5, Shift", SDL_SCANCODE_KP_5, SDLK_KP_5, "5", "Numpad5", 3, num | shift, '5'},
    {"Keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, "Enter", "NumpadEnter", 3, 0, 13},
    {"Keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, "/", "NumpadDivide", 3, 0, '/'},
    {"Keypad *", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, "*", "NumpadMultiply", 3, 0, '*'},
    {"Keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, "-", "NumpadSubtract", 3, 0, '-'},
    {"Keypad +, Shift", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, "+", "NumpadAdd", 3, shift, '+'},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, "F1", "F1", 0, 0, 0},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, "F12", "F12", 0, 0, 0},
    {"Left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, "ArrowLeft", "ArrowLeft", 0, 0, 0},
    {"Up arrow", SDL_SCANCODE_UP, SDLK_UP, "ArrowUp", "ArrowUp", 0, shift, 0},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, "Home", "Home", 0, 0, 0},
    {"Left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, "Shift", "ShiftLeft", 1, shift, no_key},
    {"Right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, "Control", "ControlRight", 2, ctrl, no_key},
    {"Left Alt", SDL_SCANCODE_LALT, SDLK_LALT, "Alt", "AltLeft", 1, alt, no_key},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, "CapsLock", "CapsLock", 0, caps, no_key},
    {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, "NumLock", "NumLock", 3, num, no_key},
    {"Left Meta", SDL_SCANCODE_LGUI, SDLK_LGUI, "Meta", "MetaLeft", 1, 0, no_key},
    {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, "Enter", "Enter", 0, alt, fullscreen},
    {"Alt+Keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, "Enter", "NumpadEnter", 3, alt, fullscreen},
    /* A key whose place the host does not know goes by what it types. */
    {"k, place unknown", SDL_SCANCODE_UNKNOWN, SDLK_k, "k", "", 0, 0, 'k'},
    {"Shift+1, place unknown", SDL_SCANCODE_UNKNOWN, SDLK_1, "!", "", 0, shift, '!'},
};

// Each row goes through both translations separately, and the failure text says "window" or
// "page", so a mismatch points at the backend that caused it.
TEST(KeyTranslation, BothBackendsGiveTheBiosCharacter) {
    for (const KeyCase& c : key_cases) {
        SDL_Keysym keysym{};
        keysym.scancode = c.scancode;
        keysym.sym = c.sym;
        keysym.mod = sdl_modifiers(c.flags);
        // -100 is neither a character nor one of the markers. Both variables are set again before
        // the page's turn, so that nothing the window's translation wrote can carry over.
        int key = -100;
        unsigned modifiers = 0;
        KeyMeaning meaning = sdl_key_meaning(keysym, &key, &modifiers);
        EXPECT_EQ(outcome(meaning, key, modifiers), c.expected) << "window: " << c.name;

        key = -100;
        modifiers = 0;
        meaning = web_key_meaning(c.key, c.code, c.location, c.flags, &key, &modifiers);
        EXPECT_EQ(outcome(meaning, key, modifiers), c.expected) << "page: " << c.name;
    }
}

/* The page's Press a key control queues Enter with no place known. */
TEST(KeyTranslation, APageKeyByNameAlone) {
    // The code is empty in every row, so the translation has only the key's name and location. "7"
    // at location 3 is a keypad key, and with no Num Lock flag it gives 0. "é" still counts as a
    // key press, but has no character under the PC's rule.
    const struct {
        const char* key;
        int location;
        int expected;
    } cases[] = {{"Enter", 0, 13}, {"Escape", 0, 27}, {"Delete", 0, 0}, {"F3", 0, 0}, {"7", 3, 0}, {"é", 0, 0}};
    for (const auto& c : cases) {
        int key = -100;
        // Starts with stray bits set, so a translation that failed to write the modifiers would
        // pass them on to pc_key_character.
        unsigned modifiers = 99;
        // An ASSERT, since the key is worth checking only if the press was taken as one.
        ASSERT_EQ(web_key_meaning(c.key, "", c.location, 0, &key, &modifiers), KeyMeaning::key) << c.key;
        EXPECT_EQ(pc_key_character(key, modifiers), c.expected) << c.key;
    }
}

// The three numberings differ in order. SDL counts left, middle, right as 1, 2, 3 and the DOM as
// 0, 1, 2, while the driver's mask has left 1, right 2 and middle 4. A number passed straight
// through would therefore swap right and middle.
TEST(KeyTranslation, ButtonsOfBothReachTheDriversBits) {
    const struct {
        int sdl_button, dom_button;
        // False for the two extra side buttons: both translations must refuse them, and the row's
        // bit is then not looked at.
        bool driver_has_it;
        unsigned bit;
    } cases[] = {
        {SDL_BUTTON_LEFT, 0, true, 1}, {SDL_BUTTON_RIGHT, 2, true, 2}, {SDL_BUTTON_MIDDLE, 1, true, 4},
        {SDL_BUTTON_X1, 3, false, 0},  {SDL_BUTTON_X2, 4, false, 0},
    };
    for (const auto& c : cases) {
        PointerButton from_sdl = PointerButton::left, from_page = PointerButton::left;
        ASSERT_EQ(sdl_host_button(c.sdl_button, &from_sdl), c.driver_has_it) << "SDL button " << c.sdl_button;
        ASSERT_EQ(web_host_button(c.dom_button, &from_page), c.driver_has_it) << "DOM button " << c.dom_button;
        if (!c.driver_has_it) continue;
        // The two translated buttons are pressed one after the other, each on a freshly reset
        // machine. No release is ever sent, so without the reset an earlier press could still show
        // in the mask.
        for (PointerButton button : {from_sdl, from_page}) {
            reset_pc();
            HostEvent press{};
            press.kind = HostEvent::button_pressed;
            press.button = button;
            apply_host_event(press);
            int x = 0, y = 0;
            bool moved = false;
            unsigned mask = 0;
            // Position and movement are filled in because the call returns them together with the
            // mask; only the mask is compared, and it must hold exactly the one bit.
            pointer_read(&x, &y, &moved, &mask);
            EXPECT_EQ(mask, c.bit) << "SDL button " << c.sdl_button << ", DOM button " << c.dom_button;
        }
    }
}

}  // namespace
