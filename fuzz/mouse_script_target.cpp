/* mouse_script_target.cpp - fuzz target: the QUORVEL_MOUSE script parser.

   parse_mouse_script is compared with a second, deliberately plain reading
   of the format (split into lines and fields, then check): both must accept
   the same scripts with the same steps, and reject the same ones at the same
   line.  An accepted script written back out as text must parse to the same
   steps again. */
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/mouse_script.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

/* One line: true with the step, or false; *skip for blank and comment lines. */
bool reference_line(const std::string& line, bool* skip, MouseScriptStep* step) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (is_blank(c)) {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty()) fields.push_back(field);
    *skip = fields.empty() || fields[0][0] == '#';
    if (*skip) return true;
    if (fields.size() != 1 && fields.size() != 3) return false;
    long values[3] = {};
    for (std::size_t f = 0; f < fields.size(); ++f) {
        long v = 0;
        for (char c : fields[f]) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
            if (v > 99999) return false;
        }
        values[f] = v;
    }
    *step = MouseScriptStep{};
    if (fields.size() == 3) {
        if (values[0] > 639 || values[1] > 199) return false;
        step->has_position = true;
        step->x = static_cast<std::uint16_t>(values[0]);
        step->y = static_cast<std::uint16_t>(values[1]);
    }
    long buttons = values[fields.size() - 1];
    if (buttons > 7) return false;
    step->buttons = static_cast<std::uint16_t>(buttons);
    return true;
}

/* 0 when the whole script is good, else the 1-based failing line. */
int reference_parse(const std::uint8_t* data, std::size_t size, std::vector<MouseScriptStep>* steps) {
    steps->clear();
    std::size_t start = 0;
    int number = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && data[end] != '\n') ++end;
        ++number;
        std::string line(reinterpret_cast<const char*>(data) + start, end - start);
        bool skip = false;
        MouseScriptStep step{};
        if (!reference_line(line, &skip, &step)) return number;
        if (!skip) steps->push_back(step);
        start = end + 1;
    }
    return 0;
}

bool same_steps(const std::vector<MouseScriptStep>& a, const std::vector<MouseScriptStep>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].has_position != b[i].has_position || a[i].buttons != b[i].buttons) return false;
        if (a[i].has_position && (a[i].x != b[i].x || a[i].y != b[i].y)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<MouseScriptStep> steps;
    int error_line = 0;
    std::string error;
    bool ok = parse_mouse_script(reinterpret_cast<const char*>(data), size, &steps, &error_line, &error);

    std::vector<MouseScriptStep> expected;
    int expected_line = reference_parse(data, size, &expected);
    FUZZ_CHECK(ok == (expected_line == 0), "accepts what the plain reading rejects, or the other way");
    if (!ok) {
        FUZZ_CHECK(error_line == expected_line, "names another line than the plain reading");
        FUZZ_CHECK(!error.empty(), "rejects without a reason");
        return 0;
    }
    FUZZ_CHECK(same_steps(steps, expected), "steps differ from the plain reading");

    std::string text;
    for (const MouseScriptStep& s : steps) {
        if (s.has_position) text += std::to_string(s.x) + " " + std::to_string(s.y) + " ";
        text += std::to_string(s.buttons) + "\n";
    }
    std::vector<MouseScriptStep> again;
    FUZZ_CHECK(parse_mouse_script(text.data(), text.size(), &again, &error_line, &error),
               "its own steps written out do not parse");
    FUZZ_CHECK(same_steps(steps, again), "steps written out parse differently");
    return 0;
}
