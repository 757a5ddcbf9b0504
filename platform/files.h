/* files.h - opening files for reading without surprises, and DOS names
   in a folder that cannot be listed.

   Only regular files are opened: a folder, a FIFO or a device is refused
   before anything could block on it. */
#pragma once

#include <cstdio>
#include <string>

/* Opens `path` "rb".  Null with errno set on failure; EISDIR for a folder,
   EINVAL for anything else that is not a regular file. */
std::FILE* open_regular_file(const char* path);

/* The reason to show for a failed open_regular_file: "not a regular file"
   for a FIFO, a device or a socket, the system's text for anything else. */
const char* open_failure_reason(int error);

/* The DOS name for `path` found without listing its folder: of the name as
   given, in upper case ("FOG.TBL", as the generator writes it) and in lower
   case, the first in byte order that has an entry (lstat); `path` itself
   when none has.  Other spellings ("Fog.Tbl") cannot be found this way.
   What pc_dos_resolve_name() falls back on when the folder cannot be
   listed.  Reads nothing but the entries' existence. */
std::string dos_name_by_spellings(const std::string& path);
