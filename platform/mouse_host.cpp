/* mouse_host.cpp - the mouse driver's host table and the script it plays. */
#include "platform/mouse_host.h"

#include <algorithm>
#include <utility>

#include "display/display_publish.h"
#include "display/window.h"
#include "process/quit.h"

namespace {

struct ScriptPlayer {
    std::vector<MouseScriptStep> steps;
    std::size_t next = 0;
};

ScriptPlayer script;

bool next_script_step(MouseDriverStep* out) {
    if (script.steps.empty()) return false;
    *out = script.steps[std::min(script.next, script.steps.size() - 1)];
    if (script.next < script.steps.size()) ++script.next;
    return true;
}

bool script_playing() { return !script.steps.empty(); }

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
