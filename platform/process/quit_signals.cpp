/* quit_signals.cpp - quit signals become a request; fatal ones clean up
   and end the process as they would have. */
#include "process/quit_signals.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "process/quit.h"

namespace {

constexpr int quit_signals[] = {SIGINT, SIGTERM, SIGHUP};
/* Signals whose default action ends the process, apart from the quit ones. */
constexpr int fatal_signals[] = {SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
                                 SIGSEGV, SIGPIPE, SIGALRM, SIGUSR1,   SIGUSR2, SIGXCPU,
                                 SIGXFSZ, SIGSYS,  SIGPROF, SIGVTALRM, SIGPOLL, SIGSTKFLT};

constexpr int max_cleanups = 8;
std::atomic<void (*)()> cleanups[max_cleanups];
static_assert(std::atomic<void (*)()>::is_always_lock_free, "cleanups are read in a signal handler");

/* Monotonic nanoseconds of the first quit signal, or of the last progress
   seen since; 0 before it. */
std::atomic<long long> first_quit_ns{0};
/* Host calls the program has made; the count a quit signal last saw. */
std::atomic<unsigned long> progress{0};
std::atomic<unsigned long> progress_seen{0};
static_assert(std::atomic<unsigned long>::is_always_lock_free, "progress is read in a signal handler");
static_assert(std::atomic<long long>::is_always_lock_free, "the first quit time is set in a signal handler");

/* The disposition each signal had before, restored to end the process. */
struct sigaction previous[NSIG];

long long monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);   /* async-signal-safe */
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool is_fault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP; }

/* Cleans up, puts the old disposition back and lets the signal act.  A
   fault raised by an instruction meets that disposition when the
   instruction runs again on return; anything sent is sent again, and
   arrives once the handler returns. */
void end_as_the_signal_would(int sig, const siginfo_t* info) {
    /* The cleanups' system calls set errno; the code interrupted must find
       its own when the handler returns and before the signal acts. */
    int interrupted_errno = errno;
    run_fatal_signal_cleanups();
    sigaction(sig, &previous[sig], nullptr);
    if (!is_fault(sig) || info == nullptr || info->si_code <= 0) raise(sig);
    errno = interrupted_errno;
}

void on_fatal_signal(int sig, siginfo_t* info, void*) { end_as_the_signal_would(sig, info); }

void on_quit_signal(int sig, siginfo_t* info, void*) {
    long long now = monotonic_ns();
    /* The clock starts at the first request, whatever made it (the window
       may have asked first); one forgotten (by a test's reset) starts over. */
    unsigned long done = progress.load();
    if (!quit_requested() || first_quit_ns.load() == 0) {
        first_quit_ns.store(now);
        progress_seen.store(done);
        quit_request(QuitReason::signal);
        return;
    }
    /* Still calling on the host: still on its way to the end, however slow
       the machine; the delay runs from here. */
    if (done != progress_seen.load()) {
        progress_seen.store(done);
        first_quit_ns.store(now);
        return;
    }
    if (now - first_quit_ns.load() < quit_signal_escape_seconds * 1000000000LL) return;
    end_as_the_signal_would(sig, info);
}

/* SIGINT and SIGTERM are always the program's: a shell starts background
   jobs with SIGINT ignored, and those must still end cleanly on it. */
bool keeps_an_inherited_ignore(int sig) { return sig != SIGINT && sig != SIGTERM; }

void install(int sig, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction current;
    sigaction(sig, nullptr, &current);
    bool ours = (current.sa_flags & SA_SIGINFO) && (current.sa_sigaction == on_quit_signal ||
                                                    current.sa_sigaction == on_fatal_signal);
    if (!ours) previous[sig] = current;   /* installed twice: keep what was there first */
    if (!ours && !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN && keeps_an_inherited_ignore(sig))
        return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    /* SA_RESTART: a repeated quit signal must not fail a write of the
       ending (the banner, a snapshot to a pipe) with EINTR.  The key wait
       still wakes, as ppoll() is never restarted.  Every handled signal is
       blocked while one runs, so cleanups never run twice at once. */
    for (int s : quit_signals) sigaddset(&action.sa_mask, s);
    for (int s : fatal_signals)
        if (!is_fault(s)) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(sig, &action, nullptr);
}

}  // namespace

void install_quit_signals() {
    for (int sig : quit_signals) install(sig, on_quit_signal);
    for (int sig : fatal_signals) install(sig, on_fatal_signal);
}

void quit_signals_note_progress() { progress.fetch_add(1, std::memory_order_relaxed); }

void at_fatal_signal(void (*cleanup)()) {
    for (auto& slot : cleanups) {
        void (*empty)() = nullptr;
        if (slot.load() == cleanup || slot.compare_exchange_strong(empty, cleanup)) return;
    }
}

void quit_signal_set(sigset_t* set) {
    sigemptyset(set);
    for (int s : quit_signals) sigaddset(set, s);
}

void block_signals_for_new_threads(sigset_t* previous) {
    sigset_t all_but_faults;
    sigfillset(&all_but_faults);
    /* A fault met blocked ends the process at once, past every handler:
       no cleanup, no sanitizer report. */
    for (int s : fatal_signals)
        if (is_fault(s)) sigdelset(&all_but_faults, s);
    pthread_sigmask(SIG_BLOCK, &all_but_faults, previous);
}

void restore_signal_mask(const sigset_t* previous) { pthread_sigmask(SIG_SETMASK, previous, nullptr); }

void run_fatal_signal_cleanups() {
    for (auto& slot : cleanups)
        if (void (*cleanup)() = slot.load()) cleanup();
}
