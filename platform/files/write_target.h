/* write_target.h - what a file name to be written actually stands for.

   A name given for output may be a plain file, a symbolic link to one, a
   device, a FIFO, a socket or a name for one of the process's own open
   descriptors (/dev/stdout, /dev/fd/N).  Only a regular file (or a name
   where none exists yet) may be replaced by renaming a new file over it;
   everything else must be written in place, or the rename would swap a
   device node or a link for a plain file.  This module tells the cases
   apart and opens the ones written in place. */
#pragma once

#include <sys/types.h>

#include <string>

enum class WriteTargetKind {
    new_file,       /* nothing there yet: create it */
    regular_file,   /* an existing regular file: replace it */
    descriptor,     /* one of this process's open descriptors: write to it */
    in_place,       /* a character device, FIFO or socket: write to it */
};

struct WriteTarget {
    WriteTargetKind kind = WriteTargetKind::new_file;
    /* The name written or replaced: `path` with every symbolic link
       followed, so a replacement goes beside the link's target. */
    std::string path;
    int descriptor = -1;    /* for WriteTargetKind::descriptor */
    mode_t mode = 0;        /* the existing file's type and permission bits */
    uid_t owner = 0;        /* its owner and group (regular_file only) */
    gid_t group = 0;
};

/* Looks at `path` without changing anything: follows symbolic links (at
   most 40), recognises /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and
   /proc/self/fd/N (and this process's /proc/PID/fd/N) as descriptor names,
   and reports what is there.  False with a message naming the file in
   *error for a link loop, a block device or a folder. */
bool resolve_write_target(const std::string& path, WriteTarget* target, std::string* error);

/* For a regular_file target: proves that the process may write the
   existing file, by opening it for writing without truncating it and
   closing it again, and that it may replace it (a sticky folder lets only
   the file's owner, the folder's owner or root do that).  Nothing is
   changed.  False with the reason, naming the file, in *error. */
bool check_replaceable(const WriteTarget& target, std::string* error);

/* For a new_file or regular_file target: proves that the process may
   create a file in the folder that holds target.path (written and
   searched, by the effective ids; a removed folder, as the current one may
   be, takes nothing), without creating anything.  False with
   cannot_create_beside()'s message in *error. */
bool check_creatable_beside(const WriteTarget& target, std::string* error);

/* Why a file beside target.path cannot be made, naming it and its folder:
   "cannot create [the new ]PATH in the folder FOLDER: REASON" ("the new"
   when it replaces a regular file). */
std::string cannot_create_beside(const WriteTarget& target, const std::string& reason);

/* For a descriptor or in_place target: a new descriptor (close-on-exec,
   above 2) to write to.  A FIFO is opened without waiting, so one that no
   process reads gives an error instead of a hang; a socket is connected
   as a Unix stream socket.  -1 with the reason, naming the file, in
   *error. */
int open_in_place(const WriteTarget& target, std::string* error);

/* `fd` itself when it is above 2, else a copy above 2 (close-on-exec)
   with `fd` closed, so that nothing printed to a closed standard stream
   can land in it.  -1 stays -1. */
int above_standard_descriptors(int fd);

/* The folder that holds `path`, for messages: "." becomes the current
   folder's absolute name where it can be found. */
std::string folder_for_messages(const std::string& path);

/* The folder part of `path` ("." when it has none, "/" for the root). */
std::string folder_of(const std::string& path);
