/* mouse_host.cpp - the mouse driver's host table, the script it plays and the light path. */
#include "platform/mouse_host.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "display/display_publish.h"
#include "display/window.h"
#include "machine/pointer.h"
#include "platform/pc.h"
#include "process/quit.h"

namespace {

struct ScriptPlayer {
    std::vector<MouseScriptStep> steps;
    std::size_t next = 0;
};

ScriptPlayer script;

struct LightPathPlayer {
    bool on = false;
    LightRule rule;
    void (*loop_done)() = nullptr;
};

LightPathPlayer light;

/* Sleeps `ticks` hundredths of a second; on the page the browser runs meanwhile. */
void sleep_ticks(std::int32_t ticks) {
#if defined(__EMSCRIPTEN__)
    emscripten_sleep(static_cast<unsigned>(ticks) * 10);
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * ticks));
#endif
}

/* A headless run has nothing to pace it: the path's steps would fly by. */
void wait_for_next_path_step() {
    if (window_shows_frames()) return;
    for (std::int32_t left; (left = light_rule_ticks_to_next_step(light.rule, pc_clock())) > 0 && !quit_requested();)
        sleep_ticks(left);
}

bool next_light_path_step(MouseDriverStep* out) {
    wait_for_next_path_step();
    LightPointerRead pointer{};
    pointer_read(&pointer.x, &pointer.y, &pointer.moved, &pointer.buttons);
    const LightRead read = light_rule_read(&light.rule, pc_clock(), pointer);
    if (read.loop_done && light.loop_done) {
        void (*done)() = light.loop_done;
        light.loop_done = nullptr;
        done();
    }
    out->has_position = read.has_position;
    out->x = static_cast<std::uint16_t>(read.x);
    out->y = static_cast<std::uint16_t>(read.y);
    out->buttons = static_cast<std::uint16_t>(read.buttons);
    return true;
}

bool next_script_step(MouseDriverStep* out) {
    if (script.steps.empty()) return light.on && next_light_path_step(out);
    *out = script.steps[std::min(script.next, script.steps.size() - 1)];
    if (script.next < script.steps.size()) ++script.next;
    return true;
}

/* The path counts as a script while it holds the light: function 4 then
   leaves the person's pointer where it is. */
bool script_playing() { return !script.steps.empty() || (light.on && light_rule_path_holds_light(light.rule)); }

void service_point() { window_service_point(false); }

}  // namespace

const MouseDriverHost& mouse_driver_host() {
    static const MouseDriverHost host = {
        next_script_step, script_playing, quit_requested, display_count_program_frame, window_warp_pointer,
        service_point,
    };
    return host;
}

void mouse_driver_use_script(std::vector<MouseScriptStep> steps) {
    script.steps = std::move(steps);
    script.next = 0;
}

void mouse_driver_use_light_path(const LightRuleSettings& settings, void (*loop_done)()) {
    light.on = true;
    light.rule = light_rule_start(settings);
    light.loop_done = loop_done;
}

void mouse_driver_stop_light_path() { light = LightPathPlayer{}; }
