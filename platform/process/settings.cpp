/* settings.cpp - the QUORVEL_* environment variables. */
#include "process/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HostSettings current;
std::string program_name = "quorvel";
HostProgram program_facts{"quorvel"};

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
    if (std::strcmp(text, "1") != 0) return false;
    *on = true;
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
    if (const char* mouse = std::getenv("QUORVEL_MOUSE")) s.mouse_script = mouse;
    if (const char* snapshot = std::getenv("QUORVEL_SNAPSHOT")) s.snapshot = snapshot;
    if (const char* record = std::getenv("QUORVEL_RECORD")) s.record = record;
    *out = s;
    return true;
}

bool thread_setting_from_environment(int* threads, std::string* message) {
    const char* text = std::getenv("QUORVEL_THREADS");
    int n = 0;
    if (text && *text && !parse_whole_number(text, 1, 256, &n)) {
        *message = std::string("QUORVEL_THREADS=") + text + " is not a whole number from 1 to 256";
        return false;
    }
    *threads = n;
    return true;
}

const HostSettings& host_settings() { return current; }

void host_use_settings(const HostSettings& settings) { current = settings; }

const char* host_program_name() { return program_name.c_str(); }

void host_set_program_name(const char* name) { program_name = name ? name : ""; }

const HostProgram& host_program() { return program_facts; }

void host_use_program(const HostProgram& program) { program_facts = program; }
