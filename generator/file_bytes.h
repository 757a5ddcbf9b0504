/* file_bytes.h - a whole input file in memory, and whether two names are
   one file: what harnex's engine commands read and must not overwrite. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "process/number_text.h"

/* The largest input read: a whole WAD of a commercial game fits many
   times over. */
constexpr std::size_t input_file_max_bytes = 256u << 20;

/* Reads the regular file `path` whole into *bytes.  A folder, device,
   FIFO or socket is refused before anything is read, an empty one or one
   larger than input_file_max_bytes once its size is known.  False with
   *error saying why, without the path. */
bool read_input_file(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error);

/* Whether `a` and `b` name the same file: the same device and inode when
   both exist (links and other spellings included), else the same path
   once made absolute and normal.  Reads only the file system's names. */
bool same_file(const std::string& a, const std::string& b);
