/* install_paths.h - where an installed program finds its default data.

   An install tree keeps the programs in its bin folder and the default
   pictures, their shade table and the font in its data folder (share/quorvel
   under the same prefix; the relative path between the two is fixed when
   the project is built).  The data folder is found from the running
   executable's own location, never from a prefix compiled in, so any prefix
   works and a moved tree still finds its data.

   The demo's rule: a file is read from the current folder when it is there;
   only a file that is missing there is taken from the data folder instead. */
#pragma once

#include <string>

/* The folder of the running executable, from /proc/self/exe, symbolic links
   resolved.  Empty when the system does not say. */
std::string running_program_folder();

/* The build's relative path from the bin folder to the data folder, such
   as "../share/quorvel". */
const char* data_folder_from_bin();

/* The data folder of an install tree whose programs live in
   `program_folder`: that folder joined with the build's relative path from
   the bin folder to share/quorvel, "." and ".." removed lexically.  Empty
   when `program_folder` is empty. */
std::string data_folder_beside(const std::string& program_folder);

/* data_folder_beside(running_program_folder()). */
std::string installed_data_folder();

/* Which file to open for the data file `name` (a plain file name such as
   "vf2.pcx"):
   - `name` itself when the current folder has an entry of that name, found
     ignoring case as DOS finds names; present but unusable (a folder, a
     damaged picture, unreadable) still counts as present, so the caller's
     own check reports it;
   - otherwise, when `data_folder` is not empty and holds the file (again
     ignoring case), that file's path, after one line on standard error:
     "WHO: NAME is not in the current folder; using PATH";
   - otherwise `name`, so the caller reports it missing as before. */
std::string choose_data_file(const char* name, const std::string& data_folder, const char* who);

/* choose_data_file(name, installed_data_folder(), who). */
std::string find_data_file(const char* name, const char* who);
