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

/* DOS file names ignore case.  Opens `path` for reading ("rb") the way DOS
   finds it: the file pc_dos_resolve_name() names.  Only regular files are opened, so a folder, a FIFO
   or a device never blocks or misleads a loader.  Returns null with errno
   set (EISDIR or EINVAL for something that is not a regular file). */
std::FILE* pc_dos_open_read(const char* path);

/* The name DOS would use for `path`: the entry of its folder whose name
   matches `path`'s last part ignoring case, else `path` itself.  When
   several match, the smallest in byte order, whichever spelling was asked
   for, so every program picks the same file; that is said once on standard
   error, naming them all.  A folder that may be entered but not listed
   (mode 0711) is said once on standard error, and the name found there by
   dos_name_by_spellings() (files.h) instead.  Reads the folder; changes
   nothing. */
std::string pc_dos_resolve_name(const char* path);
