/* write_all.h - all of a buffer to a descriptor, or a reason why not.

   write() may take less than it was given (a pipe, a signal), be
   interrupted, or (a descriptor shared with the parent, left non-blocking)
   take nothing for now.  Every writer of ours wants the whole buffer or
   the failure, so the loop is here once. */
#pragma once

#include <cstddef>

/* Writes all `size` bytes of `data` to `fd`: retries short and interrupted
   writes, and waits for room on a non-blocking descriptor.  False with
   errno set at the first failure (EIO for a write that took nothing).
   Any thread; the caller decides what SIGPIPE does. */
bool write_all(int fd, const void* data, std::size_t size);
