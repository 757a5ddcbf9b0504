/* durable_file.h - a file that reaches the disk whole or not at all.

   For a regular file (or a name where nothing exists yet) the data goes to
   a temporary file created exclusively beside it; only after every write,
   the flush to disk and the close have succeeded is it renamed over the
   file, and the folder synced.  Any failure removes the temporary and
   leaves an existing file untouched.  Symbolic links are followed: the
   temporary goes beside the link's target and replaces the target, so the
   link stays.  A replaced file keeps its permission bits, and its owner and
   group where the process may set them.  Other hard links to a replaced
   file keep the old content: a rename gives the name a new file, and
   writing the old one in place would give up whole-or-nothing.

   A character device, FIFO or socket, and a name for one of the process's
   own descriptors (/dev/stdout, /dev/fd/N), are written in place instead:
   replacing them would swap the node for a plain file.  There the write is
   only as whole as the receiver makes it. */
#pragma once

#include <cstddef>
#include <string>

#include "files/write_target.h"

struct DurableFile {
    int fd = -1;
    bool in_place = false;     /* written straight to a device, FIFO, socket or descriptor */
    bool ready = false;        /* opened and checked: the temporary may be made */
    std::string temp_path;     /* the temporary until it is renamed; empty in place */
    std::string final_path;    /* the name as given, for messages */
    WriteTarget target;        /* what is written or replaced: links followed */
    int pending_slot = -1;     /* where the temporary is listed for remove_durable_temporaries_now */
};

/* Opens `final_path` for a durable write without creating anything:
   resolves links and descriptor names; for an existing regular file proves
   it may be written and replaced (opened for writing without truncating,
   then closed; a sticky folder's rule), and for a regular or new file that
   its folder takes a new file (write_target.h's check_creatable_beside);
   a device, FIFO, socket or descriptor is opened to be written in place.
   Nothing existing is changed.  False with a message that names the file
   (and, when no file could be made beside it, its folder) and the
   system's reason in *error.  For a program that proves at start what it
   will write only at the end. */
bool durable_file_open(DurableFile* file, const std::string& final_path, std::string* error);

/* After durable_file_open: creates the temporary beside the target, with
   the replaced file's attributes, and lists it for
   remove_durable_temporaries_now (whose cleanup it registers with
   quit_signals.h's at_fatal_signal, once).  In place, or already started:
   nothing.  False with the message durable_file_open would give, and
   nothing created. */
bool durable_file_start(DurableFile* file, std::string* error);

/* durable_file_open, then durable_file_start. */
bool durable_file_create(DurableFile* file, const std::string& final_path, std::string* error);

/* Writes all `size` bytes, retrying short and interrupted writes.  In
   place, a reader that went away is an error (EPIPE), never a SIGPIPE. */
bool durable_file_write(DurableFile* file, const void* data, std::size_t size, std::string* error);

/* Regular file: fsync and close the temporary, which stays (and stays
   listed for remove_durable_temporaries_now) until durable_file_commit
   renames it; on failure it is removed.  In place, or already finished:
   nothing.  For a set of files that must all be on disk before the first
   replaces anything. */
bool durable_file_finish(DurableFile* file, std::string* error);

/* Regular file: durable_file_finish unless done, rename over the target,
   sync the folder; on any failure the temporary is removed.  In place:
   close. */
bool durable_file_commit(DurableFile* file, std::string* error);

/* Closes the descriptor and removes the temporary, if there is one. */
void durable_file_abandon(DurableFile* file);

/* Removes every temporary of a durable write still under way, from a
   signal handler before the signal ends the process: async-signal-safe,
   touches nothing else.  The writes themselves are then unusable.  The
   list it reads stays, although harnex now makes its temporary only for
   the final write: a fatal signal during that write, and during a durable
   set's (durable_set.h, whose members' temporaries exist before the set
   records them), must still leave no temporary, and mkstemp's name is
   known nowhere else until it returns. */
void remove_durable_temporaries_now();

/* All in one: the whole of `data` as `path`. */
bool write_file_durably(const std::string& path, const void* data, std::size_t size, std::string* error);
