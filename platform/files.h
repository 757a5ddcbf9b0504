/* files.h - opening files for reading without surprises.

   Only regular files are opened: a folder, a FIFO or a device is refused
   before anything could block on it. */
#pragma once

#include <cstdio>

/* Opens `path` "rb".  Null with errno set on failure; EISDIR for a folder,
   EINVAL for anything else that is not a regular file. */
std::FILE* open_regular_file(const char* path);

/* The reason to show for a failed open_regular_file: "not a regular file"
   for a FIFO, a device or a socket, the system's text for anything else. */
const char* open_failure_reason(int error);
