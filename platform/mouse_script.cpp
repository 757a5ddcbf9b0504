/* mouse_script.cpp - parser of the QUORVEL_MOUSE replay file. */
#include "platform/mouse_script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/files.h"

namespace {

// Turns the text of a replay file into a list of mouse steps. load_mouse_script reads the whole
// file into memory and hands it to parse_mouse_script, which cuts it into lines, skips blank and
// '#' ones and has parse_fields split each other line into numbers. The first error ends the work:
// its reason travels up through the error string, and the path and line number are put in front of
// it.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

/* One line's fields.  Returns false with a reason for anything but one or
   three unsigned decimal numbers. */
bool parse_fields(const char* p, const char* end, long values[3], int* count, std::string* error) {
    *count = 0;
    while (true) {
        while (p < end && is_blank(*p)) ++p;
        if (p == end) break;
        if (*p < '0' || *p > '9') {
            char shown[32];
            unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c < 0x7F)
                std::snprintf(shown, sizeof shown, "'%c'", c);
            else
                std::snprintf(shown, sizeof shown, "byte 0x%02X", c);
            *error = std::string("unexpected ") + shown + ", expected \"X Y BUTTONS\" or \"BUTTONS\"";
            return false;
        }
        long value = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            // Tested after each digit, so value never passes 999,999 (99,999 * 10 + 9) and a long
            // run of digits cannot overflow.
            if (value > 99999) {
                *error = "number too large";
                return false;
            }
            ++p;
        }
        if (p < end && !is_blank(*p)) {
            *error = "a number must be followed by a space or the end of the line";
            return false;
        }
        // Comes before the store, so a fourth number is refused instead of written past values[2].
        if (*count == 3) {
            *error = "too many fields, expected \"X Y BUTTONS\" or \"BUTTONS\"";
            return false;
        }
        values[(*count)++] = value;
    }
    if (*count == 2) {
        *error = "two fields, expected \"X Y BUTTONS\" or \"BUTTONS\"";
        return false;
    }
    return true;
}

}  // namespace

// On failure *steps still holds the steps of the lines before the bad one.
bool parse_mouse_script(const char* data, std::size_t size, std::vector<MouseScriptStep>* steps,
                        int* error_line, std::string* error) {
    steps->clear();
    const char* p = data;
    const char* end = data + size;
    int line = 0;
    while (p < end) {
        ++line;
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        // A last line without a newline is parsed like the others.
        if (!eol) eol = end;
        const char* first = p;
        while (first < eol && is_blank(*first)) ++first;
        // parse_fields is given at least one non-blank character, so on success count is 1 or 3,
        // never 0.
        if (first < eol && *first != '#') {
            long v[3];
            int count = 0;
            if (!parse_fields(first, eol, v, &count, error)) {
                *error_line = line;
                return false;
            }
            MouseScriptStep step{};
            if (count == 3) {
                // Upper bounds are enough: parse_fields refuses a minus sign.
                if (v[0] > 639 || v[1] > 199) {
                    *error_line = line;
                    *error = "position outside 0..639 x 0..199";
                    return false;
                }
                step.has_position = true;
                step.x = static_cast<std::uint16_t>(v[0]);
                step.y = static_cast<std::uint16_t>(v[1]);
            }
            // The mask is the last field in both forms: v[0] for "2", v[2] for "320 100 2".
            long buttons = v[count - 1];
            if (buttons > 7) {
                *error_line = line;
                *error = "button mask outside 0..7";
                return false;
            }
            step.buttons = static_cast<std::uint16_t>(buttons);
            steps->push_back(step);
        }
        p = eol < end ? eol + 1 : end;
    }
    return true;
}

bool load_mouse_script(const std::string& path, std::vector<MouseScriptStep>* steps, std::string* message) {
    std::FILE* f = open_regular_file(path.c_str());
    if (!f) {
        *message = path + ": " + open_failure_reason(errno);
        return false;
    }
    std::string data;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        data.append(chunk, n);
        // The test follows the append, so data can pass the limit by at most one chunk before the
        // load gives up.
        if (data.size() > (64u << 20)) {
            std::fclose(f);
            *message = path + ": mouse script larger than 64 MB";
            return false;
        }
    }
    // fread returns 0 at the end and on an error alike; the stream must be asked before fclose
    // ends its life.
    bool read_error = std::ferror(f) != 0;
    std::fclose(f);
    if (read_error) {
        *message = path + ": read error";
        return false;
    }
    int line = 0;
    std::string error;
    if (!parse_mouse_script(data.data(), data.size(), steps, &line, &error)) {
        *message = path + ": line " + std::to_string(line) + ": " + error;
        return false;
    }
    return true;
}
