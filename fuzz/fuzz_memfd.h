/* fuzz_memfd.h - an input as a file that lives only in memory, so the file
   loaders run their real path (open, length, read) without touching the
   disk. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/* Replaces the contents of the process's one in-memory file with the
   `size` bytes at `data` and returns a path that opens it
   ("/proc/self/fd/N").  A failure is a failed FUZZ_CHECK. */
std::string fuzz_memfd_path(const std::uint8_t* data, std::size_t size);
