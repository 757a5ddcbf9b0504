/* quit.h - the one request to end the run, from any thread or a signal.

   SIGINT, SIGTERM, SIGHUP, closing the window and losing the display all become
   one quit request.  The
   first reason given sticks.  The mouse driver reports a requested quit as
   the right button alone (how the demo ends); a key wait ends by the rule
   of quit_key_wait_result().  A leaf: it includes nothing of the platform. */
#pragma once

enum class QuitReason { none, signal, window_closed, display_lost };

/* Records the request unless one is already recorded.  Lock-free, so a
   signal handler and the window thread may call it. */
void quit_request(QuitReason reason);

/* True once any quit was requested.  Any thread. */
bool quit_requested();

/* Why, or QuitReason::none.  Any thread. */
QuitReason quit_reason();

/* What a key wait that a quit request ended yields: -1 after a signal or
   a lost display (the run stops without its key), 0 after the window
   closed (that counts as the key).  Only meaningful once quit_requested(). */
int quit_key_wait_result();

/* The reason in words for a message: "interrupted", "the window was
   closed", "the display was lost" ("" for none). */
const char* quit_reason_text(QuitReason reason);

/* Tests only: the quit request forgotten. */
void quit_reset_for_tests();
