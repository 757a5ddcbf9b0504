/* main.cpp - Quorvel on the host PC. */
#include "demo/demo.h"
#include "demo/version.h"
#include "platform/host.h"

namespace {

/* The light follows the mouse and only the right button ends the run, so
   a run without a display replays a mouse script: a path, then the right
   button, its last frame kept as a snapshot. */
const HostProgram quorvel = {
    .name = "quorvel",
    .title = "Quorvel \u2014 move the mouse; right-click ends",
    .escape_ends_run = true,
    .ends_by_mouse = true,
    .headless_command = "printf '160 100 0\\n480 60 0\\n2\\n' >light.txt && "
                        "QUORVEL_VIDEO=headless QUORVEL_MOUSE=light.txt QUORVEL_SNAPSHOT=lit.pcx quorvel",
};

}  // namespace

int main(int argc, char** argv) {
    /* --help and --version print a text and need no PC: a bad setting
       must not stand between a person and the help. */
    const char* first_argument = argc > 1 ? argv[1] : nullptr;
    int status = asks_for_help_or_version(first_argument) ? host_start_text_only(quorvel) : host_start(quorvel);
    if (status == 0) status = demo_main(argc, argv);
    return host_stop(status);
}
