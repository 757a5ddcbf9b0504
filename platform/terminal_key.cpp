/* terminal_key.cpp - the terminal in single-key mode for a key wait. */
#include "platform/terminal_key.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>

namespace {

struct termios saved;
/* Set once `saved` holds the settings to put back. */
std::atomic<bool> changed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads it");

}  // namespace

bool terminal_key_mode_enter() {
    if (changed.load() || !::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    struct termios single_key = saved;
    single_key.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL));
    single_key.c_cc[VMIN] = 1;
    single_key.c_cc[VTIME] = 0;
    changed.store(true);
    /* TCSANOW: a key typed ahead of the wait still counts. */
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &single_key) != 0) {
        changed.store(false);
        return false;
    }
    return true;
}

void terminal_key_mode_leave() {
    if (!changed.load()) return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    changed.store(false);
}

void terminal_restore_now() {
    if (changed.load()) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);   /* async-signal-safe */
}
