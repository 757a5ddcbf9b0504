/* host.cpp - settings from the environment, start and stop, quit requests. */
#include "platform/host.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mouse_driver.h"
#include "platform/mouse_script.h"
#include "platform/pc.h"
#include "platform/vga.h"
#include "platform/window.h"

namespace {

HostSettings settings;
std::string program_name = "quorvel";
volatile std::sig_atomic_t quit_reason = 0;   /* a QuitReason */

void on_signal(int) {
    /* Only async-signal-safe work: note the request.  SA_RESETHAND makes a
       second signal of the same kind end the process the default way, should
       the program fail to end on the first. */
    if (quit_reason == 0) quit_reason = static_cast<std::sig_atomic_t>(QuitReason::signal);
}

void install_signal_handlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;   /* no SA_RESTART: a waiting key read wakes up */
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool parse_scale(const char* text, int* scale) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 64) return false;
    *scale = static_cast<int>(v);
    return true;
}

}  // namespace

bool host_settings_from_environment(HostSettings* out, int* status) {
    HostSettings s;
    const char* video = std::getenv("QUORVEL_VIDEO");
    if (video && *video) {
        if (std::strcmp(video, "window") == 0) {
            s.video = HostVideo::window;
        } else if (std::strcmp(video, "headless") == 0) {
            s.video = HostVideo::headless;
        } else {
            std::fprintf(stderr, "%s: QUORVEL_VIDEO=%s is not known; use window or headless\n",
                         program_name.c_str(), video);
            *status = 2;
            return false;
        }
    }
    const char* scale = std::getenv("QUORVEL_SCALE");
    if (scale && *scale && !parse_scale(scale, &s.scale)) {
        std::fprintf(stderr, "%s: QUORVEL_SCALE=%s is not a whole number from 1 to 64\n", program_name.c_str(),
                     scale);
        *status = 2;
        return false;
    }
    if (const char* mouse = std::getenv("QUORVEL_MOUSE")) s.mouse_script = mouse;
    if (const char* snapshot = std::getenv("QUORVEL_SNAPSHOT")) s.snapshot = snapshot;
    *out = s;
    return true;
}

int host_start(const char* name) {
    program_name = name;
    int status = 0;
    if (!host_settings_from_environment(&settings, &status)) return status;
    if (!settings.mouse_script.empty()) {
        std::vector<MouseScriptStep> steps;
        std::string message;
        if (!load_mouse_script(settings.mouse_script, &steps, &message)) {
            std::fprintf(stderr, "%s: QUORVEL_MOUSE: %s\n", program_name.c_str(), message.c_str());
            return 2;
        }
        mouse_driver_use_script(std::move(steps));
    }
    install_signal_handlers();
    return 0;
}

void host_stop() { window_close(); }

bool host_quit_requested() { return quit_reason != 0; }

QuitReason host_quit_reason() { return static_cast<QuitReason>(quit_reason); }

void host_request_quit(QuitReason reason) {
    if (quit_reason == 0) quit_reason = static_cast<std::sig_atomic_t>(reason);
    window_notify_quit();
}

const char* host_program_name() { return program_name.c_str(); }

const HostSettings& host_settings() { return settings; }

void host_reset_for_tests(const HostSettings& s) {
    window_close();
    settings = s;
    quit_reason = 0;
    vga_reset();
    mouse_driver_reset_for_tests();
    std::memset(pc_display_memory, 0, pc_display_memory_size);
}
