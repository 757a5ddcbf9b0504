/* quit.cpp - the quit request: one lock-free atomic. */
#include "process/quit.h"

#include <atomic>

namespace {

// Holds the reason for ending the run in one atomic integer, which also serves as the flag: any
// value but none means a quit was requested. The readers load it afresh on each call, so no lock
// is needed.
std::atomic<int> requested{static_cast<int>(QuitReason::none)};
/* A signal handler stores into it, which is only defined when lock-free. */
static_assert(std::atomic<int>::is_always_lock_free, "the quit request must be settable from a signal handler");

}  // namespace

void quit_request(QuitReason reason) {
    int none = static_cast<int>(QuitReason::none);
    // The exchange succeeds only while none is stored; a later reason fails it and changes just
    // the local variable, so the first one stays.
    requested.compare_exchange_strong(none, static_cast<int>(reason));
}

bool quit_requested() { return requested.load() != static_cast<int>(QuitReason::none); }

QuitReason quit_reason() { return static_cast<QuitReason>(requested.load()); }

int quit_key_wait_result() { return quit_reason() == QuitReason::window_closed ? 0 : -1; }

const char* quit_reason_text(QuitReason reason) {
    switch (reason) {
    case QuitReason::signal: return "interrupted";
    case QuitReason::window_closed: return "the window was closed";
    case QuitReason::display_lost: return "the display was lost";
    case QuitReason::none: break;
    }
    return "";
}

void quit_reset_for_tests() { requested.store(static_cast<int>(QuitReason::none)); }
