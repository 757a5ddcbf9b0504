/* durable_file.h - a file that reaches the disk whole or not at all.

   The data goes to a temporary file created exclusively in the target's
   folder; only after every write, the flush to disk and the close have
   succeeded is it renamed over the target, and the folder synced.  Any
   failure removes the temporary and leaves an existing target untouched. */
#pragma once

#include <cstddef>
#include <string>

struct DurableFile {
    int fd = -1;
    std::string temp_path;
    std::string final_path;
};

/* Creates the temporary for `final_path`.  False with the system's reason
   in *error (the temporary's name and strerror). */
bool durable_file_create(DurableFile* file, const std::string& final_path, std::string* error);

/* Writes all `size` bytes, retrying short writes. */
bool durable_file_write(DurableFile* file, const void* data, std::size_t size, std::string* error);

/* fsync, close, rename over the target, sync the folder.  On any failure the
   temporary is removed. */
bool durable_file_commit(DurableFile* file, std::string* error);

/* Closes and removes the temporary, if there is one. */
void durable_file_abandon(DurableFile* file);

/* All in one: the whole of `data` as `path`. */
bool write_file_durably(const std::string& path, const void* data, std::size_t size, std::string* error);
