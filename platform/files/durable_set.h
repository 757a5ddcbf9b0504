/* durable_set.h - files in one folder replaced as one set, or not at all.

   Files that only make sense together (a picture and the table built for
   it) must never be seen half old and half new once the writer is done,
   whatever stops it: a full disk, a rename the system refuses, a signal.
   POSIX has no rename of several names at once, so the set is replaced in
   steps that can each be undone:

   1. Each file is written to a temporary beside what it replaces
      (durable_file.h: links followed, permission bits kept, a device or
      FIFO written in place) and synced; nothing existing is touched.
   2. Each old file gets a second name, "NAME.old-XXXXXX" (a hard link, so
      NAME itself never goes missing; where the file system has no hard
      links, a rename).
   3. Each temporary is renamed over its name, one after the other.
   4. The second names are removed.

   Any failure or quit request (quit.h) before step 4 puts the old set back:
   every name replaced so far gets its old file again by renaming the
   second name over it, names that were new are removed, temporaries are
   removed, and the folders this call created are removed again (only if
   empty, so nothing else is lost).  A fatal signal (quit_signals.h) does
   the same through restore_durable_set_now, which write_durable_set
   registers for it.  A reader of the folder sees at
   any moment a complete file under every name; while step 3 runs, for the
   microseconds between its renames, it can see some files new and the
   others old.  A power cut during steps 2-4 may leave the second names,
   which hold the old files.  A device, FIFO or descriptor among the
   names is written in place in step 1 and cannot be taken back.  One set
   is written at a time, from one thread. */
#pragma once

#include <cstddef>
#include <string>

struct DurableSetFile {
    const char* name;     /* within the folder, e.g. "FOG.TBL" */
    const void* data;
    std::size_t size;
};

/* The name in `folder` that the file `name` replaces, e.g. an existing
   file of another case; null means `folder`/`name` itself. */
using DurableSetNameRule = std::string (*)(const std::string& path);

/* Creates `folder` and its missing parents (a symbolic link to a folder
   that does not exist is refused, naming the link and its target), then
   replaces the `count` files (at most 4) as described above, each under the
   name `rule` gives.  Checks quit_requested() between steps.  False with a
   message in *error that names the file or folder, says what went wrong
   and ends by saying what the folder holds now; the old set is then in
   place, unless putting an old file back failed too, which the message
   says with the second name that still holds it. */
bool write_durable_set(const std::string& folder, const DurableSetFile* files, int count, DurableSetNameRule rule,
                       std::string* error);

/* Puts the old set back, as a failure would, from a signal handler before
   the signal ends the process: async-signal-safe, touches nothing but the
   set's files, second names and created folders.  Once step 3 has
   finished, only removes the second names.  Nothing while no set is being
   written. */
void restore_durable_set_now();

/* Tests only: calls `hook` after each step of write_durable_set (each
   folder made, each file written, each old file given its second name,
   each rename), numbered from 0 for each set; when it returns false that
   step fails as a refusal by the system would.  Null: no hook. */
void durable_set_step_hook_for_tests(bool (*hook)(int step));
