/* settings.cpp - the QUORVEL_* environment variables. */
#include "process/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Environment text is turned into a HostSettings by filling a local copy one variable at a time,
// stopping at the first bad value with a message on standard error and status 2. The caller's
// struct is written only once everything has passed. The light and recording checks run last,
// because they compare variables with each other. Parsing leaves the settings in use alone;
// host_use_settings replaces them, and they share this file's plain, unlocked globals with the
// program's name and facts.
HostSettings current;
std::string program_name = "quorvel";
HostProgram program_facts{"quorvel"};

// strtol clamps a number too big for a long, so with the limits used here the range test refuses
// it without looking at errno. "8x" stops at the x and is refused, while leading blanks and a plus
// sign pass. *value changes only on success, so a caller's default survives a bad text.
bool parse_whole_number(const char* text, int low, int high, int* value) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    *value = static_cast<int>(v);
    return true;
}

bool is_one_of(const char* name, const char* const* names) {
    for (; *names; ++names)
        if (std::strcmp(name, *names) == 0) return true;
    return false;
}

/* "window or headless"; "a, b or c". */
std::string names_in_words(const char* const* names) {
    std::string words;
    for (const char* const* at = names; *at; ++at) {
        // at[1] looks one name ahead: for a, b, c it is c before b, giving a comma, and null
        // before c, giving "or". An empty list gives an empty text.
        if (at != names) words += at[1] ? ", " : " or ";
        words += *at;
    }
    return words;
}

/* Unset, empty, "0" or "1"; false for anything else. */
bool parse_switch(const char* text, bool* on) {
    if (!text || !*text || std::strcmp(text, "0") == 0) {
        *on = false;
        return true;
    }
    // Only the exact text counts: "01" and "yes" are refused, and *on keeps what it had.
    if (std::strcmp(text, "1") != 0) return false;
    *on = true;
    return true;
}

/* QUORVEL_LIGHT, QUORVEL_LIGHT_IDLE, QUORVEL_RECORD_ASPECT and
   QUORVEL_RECORD_LOOP into *s, which already holds the mouse script and
   the recording; false after saying what is wrong. */
bool light_and_recording_settings(HostSettings* s) {
    const char* name = program_name.c_str();
    const char* light = std::getenv("QUORVEL_LIGHT");
    if (light && *light) {
        if (std::strcmp(light, "path") == 0) {
            s->light = LightSource::path;
        } else if (std::strcmp(light, "pointer") != 0) {
            std::fprintf(stderr, "%s: QUORVEL_LIGHT=%s is not known; use pointer (the mouse moves the light) or path "
                                 "(it moves by itself until the mouse moves)\n", name, light);
            return false;
        }
    }
    const char* idle = std::getenv("QUORVEL_LIGHT_IDLE");
    // Unset or empty skips the parser, so the default from HostSettings stays. The value is
    // checked even when the pointer moves the light.
    if (idle && *idle && !parse_whole_number(idle, 1, 3600, &s->light_idle_seconds)) {
        std::fprintf(stderr, "%s: QUORVEL_LIGHT_IDLE=%s is not a whole number of seconds from 1 to 3600\n", name, idle);
        return false;
    }
    if (s->light == LightSource::path && !s->mouse_script.empty()) {
        std::fprintf(stderr, "%s: QUORVEL_LIGHT=path and QUORVEL_MOUSE=%s both move the light; unset one of them\n",
                     name, s->mouse_script.c_str());
        return false;
    }
    const char* aspect = std::getenv("QUORVEL_RECORD_ASPECT");
    if (aspect && *aspect) {
        if (std::strcmp(aspect, "raw") == 0) {
            s->record_raw_aspect = true;
        } else if (std::strcmp(aspect, "4:3") != 0) {
            std::fprintf(stderr, "%s: QUORVEL_RECORD_ASPECT=%s is not known; use 4:3 (320 x 240, the default) or raw "
                                 "(320 x 200)\n", name, aspect);
            return false;
        }
        // This applies to an explicit 4:3 too, although that is the default shape. An unset
        // QUORVEL_RECORD leaves the name empty, which is no GIF name, so it is refused as well.
        if (!record_names_a_gif(s->record)) {
            std::fprintf(stderr, "%s: QUORVEL_RECORD_ASPECT shapes a GIF recording; give QUORVEL_RECORD a name "
                                 "ending in .gif, or unset QUORVEL_RECORD_ASPECT\n", name);
            return false;
        }
    }
    const char* loop = std::getenv("QUORVEL_RECORD_LOOP");
    if (!parse_switch(loop, &s->record_loop)) {
        std::fprintf(stderr, "%s: QUORVEL_RECORD_LOOP=%s is not 0 or 1 (1 records one loop of the light path)\n",
                     name, loop);
        return false;
    }
    // A folder or a GIF will do here; only an empty record name fails.
    if (s->record_loop && (s->light != LightSource::path || s->record.empty())) {
        std::fprintf(stderr, "%s: QUORVEL_RECORD_LOOP=1 records one loop of the light path; give QUORVEL_LIGHT=path "
                             "and QUORVEL_RECORD (a FOLDER or NAME.gif) too\n", name);
        return false;
    }
    return true;
}

}  // namespace

bool host_settings_from_environment(HostSettings* out, int* status, const char* const* video_names) {
    HostSettings s;
    const char* video = std::getenv("QUORVEL_VIDEO");
    if (video && *video) {
        if (!is_one_of(video, video_names)) {
            std::fprintf(stderr, "%s: QUORVEL_VIDEO=%s is not known; use %s\n", program_name.c_str(), video,
                         names_in_words(video_names).c_str());
            *status = 2;
            return false;
        }
        s.video = video;
    }
    const char* scale = std::getenv("QUORVEL_SCALE");
    // The lowest value accepted is 1, so the 0 that means "largest that fits" comes only from
    // leaving the variable unset or empty.
    if (scale && *scale && !parse_whole_number(scale, 1, 64, &s.scale)) {
        std::fprintf(stderr, "%s: QUORVEL_SCALE=%s is not a whole number from 1 to 64\n", program_name.c_str(),
                     scale);
        *status = 2;
        return false;
    }
    const char* show_fps = std::getenv("QUORVEL_SHOW_FPS");
    if (!parse_switch(show_fps, &s.show_frame_rate)) {
        std::fprintf(stderr, "%s: QUORVEL_SHOW_FPS=%s is not 0 or 1 (1 puts the frame rate in the window's title)\n",
                     program_name.c_str(), show_fps);
        *status = 2;
        return false;
    }
    std::string message;
    if (!thread_setting_from_environment(&s.threads, &message)) {
        std::fprintf(stderr, "%s: %s\n", program_name.c_str(), message.c_str());
        *status = 2;
        return false;
    }
    // These three need no test for an empty value: assigning "" leaves the same empty string as an
    // unset variable.
    if (const char* mouse = std::getenv("QUORVEL_MOUSE")) s.mouse_script = mouse;
    if (const char* snapshot = std::getenv("QUORVEL_SNAPSHOT")) s.snapshot = snapshot;
    if (const char* record = std::getenv("QUORVEL_RECORD")) s.record = record;
    if (!light_and_recording_settings(&s)) {
        *status = 2;
        return false;
    }
    *out = s;
    return true;
}

bool thread_setting_from_environment(int* threads, std::string* message) {
    const char* text = std::getenv("QUORVEL_THREADS");
    // Stays 0 when the variable is unset or empty, which asks for one thread per CPU; a written
    // "0" is refused.
    int n = 0;
    if (text && *text && !parse_whole_number(text, 1, 256, &n)) {
        *message = std::string("QUORVEL_THREADS=") + text + " is not a whole number from 1 to 256";
        return false;
    }
    *threads = n;
    return true;
}

bool record_names_a_gif(const std::string& name) {
    // Without this the unsigned subtraction below would wrap for a short name and substr would
    // throw. ".gif" alone passes.
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    // Folds only A to Z, whatever the locale, so "clip.GIF" matches.
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".gif";
}

// The reference is to the global itself, so a holder sees later changes made by host_use_settings.
const HostSettings& host_settings() { return current; }

void host_use_settings(const HostSettings& settings) { current = settings; }

// The pointer belongs to program_name; fetch it again after host_set_program_name.
const char* host_program_name() { return program_name.c_str(); }

// A std::string must not be assigned a null pointer, so null becomes an empty name.
void host_set_program_name(const char* name) { program_name = name ? name : ""; }

const HostProgram& host_program() { return program_facts; }

void host_use_program(const HostProgram& program) { program_facts = program; }
