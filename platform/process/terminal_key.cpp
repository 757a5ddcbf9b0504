/* terminal_key.cpp - the terminal in single-key mode for a key wait.

   Ctrl+Z during the wait stops the program with the terminal as the shell
   expects it (line mode, echo); when the program is continued it takes the
   single-key settings again. */
#include "process/terminal_key.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

struct termios saved;
struct termios single_key;
/* Set once `saved` holds the settings to put back. */
std::atomic<bool> changed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads it");

struct sigaction stop_before;
bool stop_handled = false;

void on_stop(int);

void handle_stop() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
}

/* Async-signal-safe throughout: settings back, stop the default way, and
   once continued, single-key mode again. */
void on_stop(int) {
    int saved_errno = errno;
    terminal_restore_now();
    struct sigaction stop_default;
    std::memset(&stop_default, 0, sizeof stop_default);
    stop_default.sa_handler = SIG_DFL;
    sigemptyset(&stop_default.sa_mask);
    sigaction(SIGTSTP, &stop_default, nullptr);
    raise(SIGTSTP);   /* pending until unblocked below, where the process stops */
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    /* Continued. */
    handle_stop();
    if (changed.load()) tcsetattr(STDIN_FILENO, TCSANOW, &single_key);
    errno = saved_errno;
}

}  // namespace

bool terminal_key_mode_enter() {
    if (changed.load() || !::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    single_key = saved;
    single_key.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL));
    single_key.c_cc[VMIN] = 1;
    single_key.c_cc[VTIME] = 0;
    changed.store(true);
    /* TCSANOW: a key typed ahead of the wait still counts. */
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &single_key) != 0) {
        changed.store(false);
        return false;
    }
    /* Without job control (SIGTSTP ignored) there is no stop to prepare for. */
    sigaction(SIGTSTP, nullptr, &stop_before);
    stop_handled = stop_before.sa_handler != SIG_IGN;
    if (stop_handled) handle_stop();
    return true;
}

void terminal_key_mode_leave() {
    if (!changed.load()) return;
    if (stop_handled) sigaction(SIGTSTP, &stop_before, nullptr);
    stop_handled = false;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    changed.store(false);
}

void terminal_restore_now() {
    if (changed.load()) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);   /* async-signal-safe */
}
