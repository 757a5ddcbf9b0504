/* pc.cpp - the PC services: BIOS video, I/O ports, interrupts, DOS key, clock.

   Every request is also handed to the trace when a test records one. */
#include "platform/pc.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/frame_record.h"
#include "machine/int33.h"
#include "machine/keyboard.h"
#include "machine/mouse_driver.h"
#include "platform/mouse_host.h"
#include "platform/pc_trace.h"
#include "process/quit.h"
#include "process/quit_signals.h"
#include "process/settings.h"
#include "display/snapshot.h"
#include "machine/vga.h"
#include "display/window.h"


namespace {

const auto program_start = std::chrono::steady_clock::now();

/* The window could not open: why, then the two ways that need no display:
   the program's own headless command line, and the page. */
void say_no_window(const std::string& error) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", host_program_name(), error.c_str());
    const char* command = host_program().headless_command;
    if (command)
        std::fprintf(stderr, "To run without a display, use the headless backend, for example:\n  %s\nor run", command);
    else
        std::fprintf(stderr, "To run without a display, run");
    std::fprintf(stderr,
                 " \"make web-serve\" in the source folder and open the address it prints:\n"
                 "the same programs, in a browser.\n");
}

/* A program that only its mouse's right button ends (the demo), run
   headless with no mouse script, ends only by a signal: said once, as it
   starts, with the way to give it a script. */
void note_unending_headless_run() {
    static bool said = false;
    const HostProgram& program = host_program();
    const HostSettings& settings = host_settings();
    if (said || !program.ends_by_mouse || !settings.mouse_script.empty() || settings.record_loop ||
        window_shows_frames())
        return;
    said = true;
    std::fprintf(stderr,
                 "%s: headless with no mouse script, nothing can press the right button: "
                 "this run goes on until a signal ends it (Ctrl+C).\n",
                 host_program_name());
    if (program.headless_command)
        std::fprintf(stderr,
                     "To have it end by itself, give it a mouse script (QUORVEL_MOUSE, lines \"X Y BUTTONS\", "
                     "2 the right button), for example:\n  %s\n",
                     program.headless_command);
}

/* False, after saying why, when the display the settings ask for cannot
   open: the mode stays what it was. */
bool enter_graphics_mode() {
    const std::uint8_t previous = vga_mode();
    /* The BIOS clears display memory when it sets mode 0x13. */
    std::memset(pc_display_memory, 0, sizeof pc_display_memory);
    vga_set_mode(0x13);
    if (!window_is_open()) {
        std::string error;
        if (!window_open(host_program_name(), host_settings().scale, &error)) {
            say_no_window(error);
            vga_set_mode(previous);
            return false;
        }
    }
    note_unending_headless_run();
    return true;
}

void enter_text_mode() {
    if (!host_settings().snapshot.empty()) {
        std::string error;
        if (!write_display_snapshot(host_settings().snapshot, &error))
            std::fprintf(stderr, "%s: snapshot not written: %s\n", host_program_name(), error.c_str());
    }
    window_close();
    vga_set_mode(0x03);
}

}  // namespace

void pc_display_memory_written() {
    quit_signals_note_progress();
    window_service_point(false);
    frame_record_written(pc_clock());
}

bool pc_bios_set_video_mode(std::uint8_t mode) {
    quit_signals_note_progress();
    if (pc_trace_active()) {
        PcTraceEvent e{};
        e.kind = PcTraceEvent::video_mode;
        e.value = mode;
        pc_trace_record(e);
    }
    if (mode == 0x13) return enter_graphics_mode();
    enter_text_mode();
    return true;
}

void pc_port_write_byte(std::uint16_t port, std::uint8_t value) {
    if (pc_trace_active()) {
        PcTraceEvent e{};
        e.kind = PcTraceEvent::port_write;
        e.port = port;
        e.value = value;
        pc_trace_record(e);
    }
    vga_port_write(port, value);
}

void pc_real_mode_interrupt(std::uint8_t number, PcRegisters* regs) {
    quit_signals_note_progress();
    PcRegisters in = *regs;
    if (number == int33_mouse_interrupt) mouse_driver_interrupt(regs, mouse_driver_host());
    if (pc_trace_active()) {
        PcTraceEvent e{};
        e.kind = PcTraceEvent::interrupt;
        e.number = number;
        e.in = in;
        e.out = *regs;
        pc_trace_record(e);
    }
}

/* The one rule for a key wait and a quit request: a signal or a lost
   display ends the wait without a key (-1), even one that raced a key
   press; a closed window counts as the key (0).  The key is the oldest in
   the keyboard buffer; while there is none the display's backend brings
   input in (the null backend reads standard input). */
int pc_dos_read_key_echo() {
    quit_signals_note_progress();
    if (quit_requested()) return quit_key_wait_result();
    window_key_wait_begins();
    /* What the program waits on is on screen (the generator's table, drawn
       straight into display memory), so it is a frame of the recording,
       and the display shows it. */
    frame_record_written(pc_clock());
    window_service_point(true);
    int key = 0;
    while (!keyboard_take(&key)) {
        if (quit_requested()) return quit_key_wait_result();
        window_wait_for_input();
    }
    if (quit_requested() && quit_key_wait_result() < 0) return quit_key_wait_result();
    if (key > 0) {
        std::fputc(key, stdout);
        std::fflush(stdout);
    }
    return key;
}

std::int32_t pc_clock() {
    auto elapsed = std::chrono::steady_clock::now() - program_start;
    return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 10);
}
