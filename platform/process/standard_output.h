/* standard_output.h - standard output's write errors, kept until the end.

   A program whose output is lost (a full disk, `prog > /dev/full`, a pipe
   whose reader left while SIGPIPE is ignored) must not end as if all went
   well.  The C library remembers only that a write failed, not why, and a
   failed flush drops what it held, so a program that flushes as it goes
   (harnex's echoed key) has lost the reason by the time it ends.  Here
   standard output is a stream whose every write goes to descriptor 1 as
   before, but whose first failure is kept with the system's reason. */
#pragma once

#include <string>

/* Makes `stdout` a stream that writes to descriptor 1 and keeps the first
   write error, buffered as the C library buffers descriptor 1 (by lines on
   a terminal, else in blocks).  What the old stream held is flushed first.
   Call once, at start, before other threads print; elsewhere than with
   glibc `stdout` stays as it is.  Program thread. */
void keep_standard_output_errors();

/* Flushes `stdout` and checks that nothing written to it was lost: false,
   with the system's text for the first failure in *reason, when a write,
   the flush or the descriptor's close (a duplicate of descriptor 1 is
   closed, which reports what a network file system deferred) failed.
   Standard output stays open and usable.  Program thread. */
bool standard_output_was_written(std::string* reason);
