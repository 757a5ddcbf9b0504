/* display_web_translate.cpp - KeyboardEvent and MouseEvent facts to
   neutral host input. */
#include "display/display_web_translate.h"

#include <cstring>

namespace {

// The test is on KeyboardEvent.key, not the code: "Shift" covers both Shift keys, whose codes are
// "ShiftLeft" and "ShiftRight".
bool is_bare_modifier(const std::string& key) {
    static const char* const modifiers[] = {"Shift",      "Control", "Alt",    "AltGraph", "Meta", "CapsLock",
                                            "NumLock",    "ScrollLock", "OS",  "Fn",       "FnLock", "Hyper",
                                            "Super",      "Symbol",  "SymbolLock"};
    for (const char* m : modifiers)
        if (key == m) return true;
    return false;
}

// One row of the two tables below. A host_key of 0 would read as a miss, because find() returns 0
// when no row matches.
struct Named {
    const char* name;
    int host_key;
};

/* Places (KeyboardEvent.code) with a US character or a name. */
const Named places[] = {
    {"Minus", '-'}, {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'}, {"Backslash", '\\'},
    {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'}, {"Comma", ','}, {"Period", '.'}, {"Slash", '/'},
    {"Space", ' '}, {"Enter", 13}, {"Escape", 27}, {"Backspace", 8}, {"Tab", 9},
    {"Delete", host_key_delete}, {"Insert", host_key_insert}, {"Home", host_key_home}, {"End", host_key_end},
    {"PageUp", host_key_page_up}, {"PageDown", host_key_page_down}, {"ArrowUp", host_key_up},
    {"ArrowDown", host_key_down}, {"ArrowLeft", host_key_left}, {"ArrowRight", host_key_right},
    {"NumpadDecimal", host_key_keypad_period}, {"NumpadEnter", host_key_keypad_enter},
    {"NumpadDivide", host_key_keypad_divide}, {"NumpadMultiply", host_key_keypad_multiply},
    {"NumpadSubtract", host_key_keypad_minus}, {"NumpadAdd", host_key_keypad_plus},
};

/* Names (KeyboardEvent.key) of keys without a character, for a key whose
   place is not known. */
const Named names[] = {
    {"Enter", 13}, {"Escape", 27}, {"Backspace", 8}, {"Tab", 9}, {"Delete", host_key_delete},
    {"Insert", host_key_insert}, {"Home", host_key_home}, {"End", host_key_end}, {"PageUp", host_key_page_up},
    {"PageDown", host_key_page_down}, {"ArrowUp", host_key_up}, {"ArrowDown", host_key_down},
    {"ArrowLeft", host_key_left}, {"ArrowRight", host_key_right},
};

// Compares the whole name, case included, row by row; the first match wins. The caller passes the
// row count, so the tables need no end marker.
int find(const Named* table, std::size_t n, const std::string& name) {
    for (std::size_t i = 0; i < n; ++i)
        if (name == table[i].name) return table[i].host_key;
    return 0;
}

/* "F1".."F12" to host_key_f1 + 0..11; 0 otherwise. */
int function_key(const std::string& name) {
    // At most two digits follow the 'F', so n stays below 100 and cannot overflow.
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
    int n = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + (name[i] - '0');
    }
    // "F12" gives n = 12 and host_key_f1 + 11; "F0" and "F13" give 0. The sum relies on the twelve
    // function keys having consecutive values.
    return n >= 1 && n <= 12 ? host_key_f1 + n - 1 : 0;
}

// Gives 0 for a code it does not know, an empty one included, which sends web_key_meaning() on to
// key_of_name().
int key_of_place(const std::string& code) {
    // "KeyQ" becomes 'q': 'Q' - 'A' is 16, counted on from 'a'. The length test keeps out longer
    // codes with the same start.
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return code[3] - 'A' + 'a';
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9') return code[5];
    // "Numpad7" gives host_key_keypad_0 + 7. Names such as "NumpadEnter" are longer and fall
    // through to the places table.
    if (code.size() == 7 && code.compare(0, 6, "Numpad") == 0 && code[6] >= '0' && code[6] <= '9')
        return host_key_keypad_0 + (code[6] - '0');
    if (int f = function_key(code)) return f;
    return find(places, sizeof places / sizeof places[0], code);
}

/* A character KeyboardEvent.key gave: the US key it is on, unshifted. */
int key_of_character(char c, int location) {
    // The two strings are parallel: the character at an index of shifted is on the key at the same
    // index of unshifted. '?' is at index 19 and gives '/'. An edit to one string needs the same
    // edit in the other.
    static const char unshifted[] = "1234567890-=[]\\;',./`";
    static const char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    // The keypad comes first because the US rows would claim its characters: '*' would turn into
    // '8' and '+' into '='. A character not listed here goes on to the ordinary rules.
    if (location == web_location_keypad) {
        if (c >= '0' && c <= '9') return host_key_keypad_0 + (c - '0');
        if (c == '.') return host_key_keypad_period;
        if (c == '/') return host_key_keypad_divide;
        if (c == '*') return host_key_keypad_multiply;
        if (c == '-') return host_key_keypad_minus;
        if (c == '+') return host_key_keypad_plus;
    }
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    if (c >= 'a' && c <= 'z') return c;
    if (c == ' ') return ' ';
    // strchr also finds the terminating null, so without the test of c a null character would
    // yield 0 instead of host_key_other.
    if (const char* at = c ? std::strchr(shifted, c) : nullptr) return unshifted[at - shifted];
    if (c > 0 && std::strchr(unshifted, c)) return c;
    return host_key_other;
}

// Its result is not 0: whatever it cannot place becomes host_key_other. The size counts bytes, so
// a character encoded in several bytes is not looked up as a character.
int key_of_name(const std::string& key, int location) {
    if (key.size() == 1) return key_of_character(key[0], location);
    // Must precede the names table, where "Enter" is the main key's 13.
    if (location == web_location_keypad && key == "Enter") return host_key_keypad_enter;
    if (int f = function_key(key)) return f;
    if (int named = find(names, sizeof names / sizeof names[0], key)) return named;
    return host_key_other;
}

}  // namespace

// The two outputs are written just for KeyMeaning::key; the other results leave them as they were.
KeyMeaning web_key_meaning(const std::string& key, const std::string& code, int location, unsigned flags,
                           int* host_key, unsigned* modifiers) {
    if (is_bare_modifier(key)) return KeyMeaning::none;
    int found = key_of_place(code);
    // The place wins over the character: code "KeyQ" with key "a", as on a French keyboard, gives
    // 'q'.
    if (!found) found = key_of_name(key, location);
    // Tested on the translated key, so either Enter key matches, found by place or by name.
    // Further modifiers do not prevent it: Ctrl+Alt+Enter toggles too.
    if ((flags & web_flag_alt) && (found == 13 || found == host_key_keypad_enter)) return KeyMeaning::toggle_fullscreen;
    *host_key = found;
    *modifiers = ((flags & web_flag_shift) ? host_modifier_shift : 0u) | ((flags & web_flag_ctrl) ? host_modifier_ctrl : 0u) |
                 ((flags & web_flag_alt) ? host_modifier_alt : 0u) |
                 ((flags & web_flag_caps_lock) ? host_modifier_caps_lock : 0u) |
                 ((flags & web_flag_num_lock) ? host_modifier_num_lock : 0u);
    return KeyMeaning::key;
}

bool web_host_button(int dom_button, PointerButton* button) {
    switch (dom_button) {
    case 0: *button = PointerButton::left; return true;
    case 1: *button = PointerButton::middle; return true;
    case 2: *button = PointerButton::right; return true;
    // Further buttons, such as 3 and 4 (back and forward), are refused and *button stays
    // unchanged.
    default: return false;
    }
}
