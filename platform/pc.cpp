/* pc.cpp - the PC services: BIOS video, I/O ports, interrupts, DOS key, clock.

   Every request is also handed to the trace when a test records one. */
#include "platform/pc.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "display/display_module.h"
#include "display/frame_record.h"
#include "machine/int33.h"
#include "platform/mouse_driver.h"
#include "platform/pc_trace.h"
#include "process/quit.h"
#include "process/quit_signals.h"
#include "process/settings.h"
#include "display/snapshot.h"
#include "process/terminal_key.h"
#include "machine/vga.h"
#include "display/window.h"


namespace {

const auto program_start = std::chrono::steady_clock::now();

/* False, after saying why, when the window the settings ask for cannot
   open: the mode stays what it was. */
bool enter_graphics_mode() {
    const std::uint8_t previous = vga_mode();
    /* The BIOS clears display memory when it sets mode 0x13. */
    std::memset(pc_display_memory, 0, sizeof pc_display_memory);
    vga_set_mode(0x13);
    if (host_settings().video == HostVideo::window && !window_is_open()) {
        std::string error;
        if (!window_open(host_program_name(), host_settings().scale, &error)) {
            std::fprintf(stderr,
                         "%s: cannot open a window: %s\n"
                         "To run without a display, set QUORVEL_VIDEO=headless.\n",
                         host_program_name(), error.c_str());
            vga_set_mode(previous);
            return false;
        }
    }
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
    frame_record_written();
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
    if (number == int33_mouse_interrupt) mouse_driver_interrupt(regs);
    if (pc_trace_active()) {
        PcTraceEvent e{};
        e.kind = PcTraceEvent::interrupt;
        e.number = number;
        e.in = in;
        e.out = *regs;
        pc_trace_record(e);
    }
}

namespace {

/* Without a window the key is one byte of standard input, one key press
   on a terminal (terminal_key.h); the end of input counts as the key (0),
   so runs can be unattended.  display_key_wait_quit
   when a quit request ended the wait. */
int read_standard_input_key() {
    std::fflush(stdout);
    unsigned char c = 0;
    ssize_t n = 0;
    /* A signal between testing the quit request and a blocking read() would
       leave the read waiting for ever.  So the quit signals stay blocked
       except inside ppoll(), which unblocks them and waits in one step: a
       signal either came before (the request is seen) or wakes it. */
    sigset_t quit_signals, old_mask;
    quit_signal_set(&quit_signals);
    pthread_sigmask(SIG_BLOCK, &quit_signals, &old_mask);
    terminal_key_mode_enter();
    bool interrupted = false;
    while (true) {
        if (quit_requested()) {
            interrupted = true;
            break;
        }
        struct pollfd wait_for{STDIN_FILENO, POLLIN, 0};
#if defined(__EMSCRIPTEN__)
        /* The browser's C library has no ppoll(), and a page sends no signals. */
        int ready = ::poll(&wait_for, 1, -1);
#else
        /* A sanitizer's runtime may hold a signal and run our handler only
           on entering its ppoll() wrapper, after the test above and with
           the signal no longer pending, so the request is looked at again
           every so often; a plain build is woken by the signal itself. */
        const struct timespec look_again{0, 200'000'000};
        int ready = ::ppoll(&wait_for, 1, &look_again, &old_mask);
#endif
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        /* Readable, at its end, or broken: read() tells which, at once. */
        do {
            n = ::read(STDIN_FILENO, &c, 1);
        } while (n < 0 && errno == EINTR);
        break;
    }
    terminal_key_mode_leave();
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    if (interrupted) return display_key_wait_quit;
    return n <= 0 ? 0 : c;
}

}  // namespace

/* The one rule for a key wait and a quit request: a signal or a lost
   display ends the wait without a key (-1), even one that raced a key
   press; a closed window counts as the key (0). */
int pc_dos_read_key_echo() {
    quit_signals_note_progress();
    if (quit_requested()) return quit_key_wait_result();
    /* What the program waits on is on screen (the generator's table, drawn
       straight into display memory), so it is a frame of the recording. */
    frame_record_written();
    int key = window_is_open() ? window_wait_key() : read_standard_input_key();
    if (key == display_key_wait_quit || (quit_requested() && quit_key_wait_result() < 0))
        return quit_key_wait_result();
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
