/* install_paths.h - where an installed program finds its default data.

   An install tree keeps the programs in its bin folder and the default
   pictures, their shade table and the font in its data folder (share/quorvel
   under the same prefix; the relative path between the two is fixed when
   the project is built).  The data folder is found from the running
   executable's own location, never from a prefix compiled in, so any prefix
   works and a moved tree still finds its data.

   Two rules.  The demo's pictures and table belong together, so they are
   taken as a set from one place: the current folder when it holds any of
   them, else the data folder.  The font stands alone: it is read from the
   current folder when it is there, else from the data folder. */
#pragma once

#include <string>
#include <vector>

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

/* Where to read the set of data files `names` (plain file names such as
   "vf2.pcx"), as one path per name in the same order:
   - the names themselves when the current folder has an entry for any of
     them, found as pc_dos_resolve_name() finds names (ignoring case; by
     exact spelling in a folder that cannot be listed); an entry that is
     present but unusable counts as present, and a name missing beside
     present ones stays as it is, so the caller reports it;
   - otherwise, when `data_folder` is not empty and holds any of them, each
     name's path in it (found ignoring case), after one line on standard
     error: "WHO: none of A, B, C is in the current folder; using the
     defaults in DATA_FOLDER";
   - otherwise the names themselves.
   Reads the folders; changes nothing. */
std::vector<std::string> choose_data_set(const std::vector<std::string>& names, const std::string& data_folder,
                                         const char* who);

/* choose_data_set(names, installed_data_folder(), who). */
std::vector<std::string> find_data_set(const std::vector<std::string>& names, const char* who);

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
