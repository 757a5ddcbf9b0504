/* host.cpp - the composition root: settings, mouse script, light path, recording, signals, stop. */
#include "platform/host.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/display_chooser.h"
#include "display/display_publish.h"
#include "files/durable_set.h"
#include "machine/keyboard.h"
#include "machine/mouse_driver.h"
#include "machine/pointer.h"
#include "platform/host_events.h"
#include "platform/mouse_host.h"
#include "platform/mouse_script.h"
#include "platform/pc.h"
#include "process/program.h"
#include "process/quit.h"
#include "display/frame_record.h"
#include "process/settings.h"
#include "platform/testing.h"
#include "machine/vga.h"
#include "display/window.h"

namespace {

/* Says why a recording could not be put in place; false then. */
bool finish_recording() {
    std::string message;
    if (frame_record_finish(pc_clock(), &message)) return true;
    std::fprintf(stderr, "%s: QUORVEL_RECORD=%s: %s\n", host_program_name(), host_settings().record.c_str(),
                 message.c_str());
    return false;
}

/* The light path's one loop is drawn: the recording is whole, before the
   right button ends the run and draws one frame more. */
bool loop_recording_failed = false;
void recording_loop_done() { loop_recording_failed = !finish_recording(); }

}  // namespace

int host_start(const HostProgram& program) {
    const char* name = program.name;
    if (!start_program(name)) return 1;
    host_use_program(program);
    host_events_escape_ends_run(program.escape_ends_run);
    window_use_titles(program.title ? program.title : name, program.key_wait_title);
    int status = 0;
    HostSettings settings;
    if (!host_settings_from_environment(&settings, &status, display_backend_names())) return status;
    host_use_settings(settings);
    window_deliver_events_to(apply_host_event);
    if (!settings.mouse_script.empty()) {
        std::vector<MouseScriptStep> steps;
        std::string message;
        if (!load_mouse_script(settings.mouse_script, &steps, &message)) {
            std::fprintf(stderr, "%s: QUORVEL_MOUSE: %s\n", name, message.c_str());
            return 2;
        }
        mouse_driver_use_script(std::move(steps));
    }
    if (settings.light == LightSource::path) {
        LightRuleSettings light;
        light.idle_ticks = settings.light_idle_seconds * 100;
        light.loop_once = settings.record_loop;
        mouse_driver_use_light_path(light, settings.record_loop ? recording_loop_done : nullptr);
    }
    if (!settings.record.empty()) {
        std::string message;
        const GifAspect aspect = settings.record_raw_aspect ? GifAspect::raw : GifAspect::four_three;
        if (!frame_record_start(settings.record, &message, aspect)) {
            std::fprintf(stderr, "%s: QUORVEL_RECORD=%s: %s\n", name, settings.record.c_str(), message.c_str());
            return 2;
        }
    }
    return 0;
}

int host_start_text_only(const HostProgram& program) { return start_program(program.name) ? 0 : 1; }

int host_stop(int exit_status) {
    window_close();
    bool recorded = !loop_recording_failed;
    if (host_settings().record_loop && frame_record_active()) {
        /* One loop was asked for and the run ended before it was drawn. */
        frame_record_stop();
        std::fprintf(stderr, "%s: QUORVEL_RECORD=%s: the run ended before the light path's loop was drawn; "
                             "nothing written\n", host_program_name(), host_settings().record.c_str());
        recorded = false;
    } else if (!finish_recording()) {
        recorded = false;
    }
    if (!recorded && exit_status == 0) exit_status = 1;
    if (quit_reason() != QuitReason::display_lost) return end_program(exit_status);
    if (exit_status == 0) {
        std::fprintf(stderr, "%s: %s; the run ended there\n", host_program_name(), quit_reason_text(quit_reason()));
        exit_status = 1;
    }
    exit_status = end_program(exit_status);
    /* The window thread is parked inside Xlib holding the display's lock,
       which the graphics libraries' exit handlers would wait on for ever:
       end here, everything of ours already written and flushed. */
    std::fflush(nullptr);
    std::_Exit(exit_status);
}

void host_reset_for_tests(const HostSettings& settings) {
    window_close();
    window_deliver_events_to(apply_host_event);
    host_use_settings(settings);
    host_use_program(HostProgram{nullptr});
    host_events_escape_ends_run(false);
    window_use_titles(host_program_name(), nullptr);
    durable_set_step_hook_for_tests(nullptr);
    frame_record_stop();
    loop_recording_failed = false;
    mouse_driver_stop_light_path();
    quit_reset_for_tests();
    vga_reset_for_tests();
    display_publish_reset_for_tests();
    mouse_driver_reset_for_tests();
    mouse_driver_use_script({});
    keyboard_clear();
    pointer_reset();
    std::memset(pc_display_memory, 0, pc_display_memory_size);
}
