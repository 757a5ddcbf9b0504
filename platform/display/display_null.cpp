/* display_null.cpp - the null backend: memory only, keys from standard input. */
#include "display/display_null.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "process/quit.h"
#include "process/quit_signals.h"
#include "process/terminal_key.h"

namespace {

const ProgramServices* program = nullptr;
bool open = false;

/* One byte of standard input, one key press on a terminal
   (terminal_key.h), posted as the character; the end of input as 0.
   Nothing when a quit request ended the wait. */
void read_standard_input_key() {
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
    if (interrupted || !program) return;
    HostEvent typed{};
    typed.kind = HostEvent::character_typed;
    typed.key = n <= 0 ? 0 : c;
    program->post_event(typed);
}

bool null_open(const ProgramServices* services, const char*, int, std::string*) {
    program = services;
    open = true;
    return true;
}

/* The services stay: the null backend stands in whenever nothing is open. */
void null_close() { open = false; }

bool null_is_open() { return open; }

void null_warp_pointer(int, int) {}

}  // namespace

const DisplayBackend* null_display_backend() {
    static const DisplayBackend table = {
        display_module_version,
        false,   /* shows no frames: nothing is published */
        null_open,
        null_close,
        null_is_open,
        null_warp_pointer,
        read_standard_input_key,
        nullptr,
        nullptr,
    };
    return &table;
}
