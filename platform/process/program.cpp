/* program.cpp - the start and the end every program shares. */
#include "process/program.h"

#include <cstdio>
#include <string>

#include "process/quit_signals.h"
#include "process/settings.h"
#include "process/standard_output.h"
#include "process/std_descriptors.h"
#include "process/terminal_key.h"

// Brackets a program's run: one function prepares descriptors, name, output and signals, the other
// settles the exit status. The terminal's restore is registered before the handlers go in, so the
// first fatal signal they catch already finds it.
bool start_program(const char* name) {
    /* Before anything is opened or printed. */
    if (!open_standard_descriptors()) return false;
    host_set_program_name(name);
    keep_standard_output_errors();
    at_fatal_signal(terminal_restore_now);
    install_quit_signals();
    return true;
}

int end_program(int exit_status) {
    std::string reason;
    if (standard_output_was_written(&reason)) return exit_status;
    std::fprintf(stderr, "%s: write error on standard output: %s\n", host_program_name(), reason.c_str());
    // A status of 3 stays 3; only 0 turns into 1.
    return exit_status == 0 ? 1 : exit_status;
}
