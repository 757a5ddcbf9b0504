/* quit_signals.h - what each signal does to a run.

   SIGINT, SIGTERM and SIGHUP (the terminal closed) ask the run to end
   through its normal ending: a quit request (quit.h).  The same signal
   again while that ending is under way is ignored, as `timeout` and a
   double Ctrl+C send two at once; only when the run has made no progress
   (no call on the host) for a few seconds since the first, or since the
   last progress a repeated one saw, does a repeated one end the process
   the default way: the escape from a run that no longer ends.

   Every other signal whose default is to end the process (SIGPIPE,
   SIGUSR1, SIGALRM, SIGXCPU, SIGSEGV, ...) first runs the cleanups
   registered here (removing a temporary file, restoring the terminal),
   then ends the process as it would have: with the disposition it had
   before, so the exit status tells the signal.  A signal ignored when the
   program started (nohup, `trap '' XFSZ`) stays ignored, except SIGINT and
   SIGTERM, which a shell ignores for its background jobs. */
#pragma once

#include <signal.h>

/* How long without progress after a quit signal a repeated one ends the
   process. */
constexpr int quit_signal_escape_seconds = 3;

/* Installs the handlers described above.  Call once, at start, from the
   program's thread. */
void install_quit_signals();

/* The program called on the host (a service point): progress toward its
   end.  Lock-free; program thread. */
void quit_signals_note_progress();

/* Adds an async-signal-safe cleanup to run before a fatal signal (or the
   escape) ends the process; at most 8, run in the order added.  Any thread. */
void at_fatal_signal(void (*cleanup)());

/* SIGINT, SIGTERM and SIGHUP, for a wait that blocks them outside ppoll. */
void quit_signal_set(sigset_t* set);

/* Blocks in the calling thread every signal but the faults an instruction
   raises, and stores the mask it had in *previous.  Threads started before
   restore_signal_mask(previous) inherit the blocked mask, so that signals
   sent to the process reach only the program's thread, whose waits they
   are meant to end: a helper that took one could end before passing it on
   (ThreadSanitizer holds a signal until the thread's next library call, and
   drops it when the thread ends first).  Any thread. */
void block_signals_for_new_threads(sigset_t* previous);

/* Puts back the mask block_signals_for_new_threads() saved.  The thread
   that blocked them. */
void restore_signal_mask(const sigset_t* previous);

/* Runs the registered cleanups now: what a fatal signal does before the
   process ends.  Async-signal-safe. */
void run_fatal_signal_cleanups();
