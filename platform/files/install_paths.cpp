/* install_paths.cpp - the data folder found from the executable's location,
   and the rules that choose between it and the current folder. */
#include "files/install_paths.h"
#include "files/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>


#ifndef QUORVEL_DATA_FROM_BIN
// A build may define this first to install the data elsewhere; the path is taken relative to the
// program's folder, not to the current one.
#define QUORVEL_DATA_FROM_BIN "../share/quorvel"
#endif

namespace {

/* Missing means no entry at all.  Any other failure (a folder on the way
   that cannot be searched, say) is left to the loader to report. */
bool entry_missing(const std::string& path) {
    // lstat does not follow a final link, so a link whose target is gone still counts as an entry
    // and keeps its name from being looked for in the data folder.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return false;
    // ENOTDIR is what the system gives when a part of the path that should be a folder is
    // something else, so nothing can exist below it.
    return errno == ENOENT || errno == ENOTDIR;
}

}  // namespace

std::string running_program_folder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // A failed read_symlink returns an empty path and sets `error`. The empty result then passes
    // through data_folder_beside() as "no data folder", which turns the fallback off.
    if (error || !exe.is_absolute()) return "";
    return exe.parent_path().string();
}

const char* data_folder_from_bin() { return QUORVEL_DATA_FROM_BIN; }

std::string data_folder_beside(const std::string& program_folder) {
    if (program_folder.empty()) return "";
    // With the default path, "/opt/q/bin" becomes "/opt/q/bin/../share/quorvel" and then
    // "/opt/q/share/quorvel". This is text work only: the disk is not consulted, so the result may
    // name a folder that does not exist. The size test below keeps a bare "/" from being stripped
    // to nothing.
    std::string joined =
        (std::filesystem::path(program_folder) / data_folder_from_bin()).lexically_normal().string();
    /* lexically_normal keeps a trailing separator after a final "..". */
    while (joined.size() > 1 && joined.back() == '/') joined.pop_back();
    return joined;
}

std::string installed_data_folder() { return data_folder_beside(running_program_folder()); }

std::string choose_data_file(const char* name, const std::string& data_folder, const char* who) {
    // The name goes back as it was given, not in the spelling the lookup found.
    if (!entry_missing(pc_dos_resolve_name(name)) || data_folder.empty()) return name;
    std::string installed = pc_dos_resolve_name((data_folder + "/" + name).c_str());
    if (entry_missing(installed)) return name;
    std::fprintf(stderr, "%s: %s is not in the current folder; using %s\n", who, name, installed.c_str());
    return installed;
}

std::string find_data_file(const char* name, const char* who) {
    return choose_data_file(name, installed_data_folder(), who);
}

std::vector<std::string> choose_data_set(const std::vector<std::string>& names, const std::string& data_folder,
                                         const char* who) {
    bool any_here = false;
    // The lookups stop at the first name found, since one is enough to keep the whole set here.
    for (const std::string& name : names) any_here = any_here || !entry_missing(pc_dos_resolve_name(name.c_str()));
    if (any_here || data_folder.empty()) return names;
    std::vector<std::string> installed;
    bool any_installed = false;
    for (const std::string& name : names) {
        // A path is stored even for a name the data folder lacks, so result i still belongs to
        // names[i] and the caller meets the missing file itself.
        installed.push_back(pc_dos_resolve_name((data_folder + "/" + name).c_str()));
        any_installed = any_installed || !entry_missing(installed.back());
    }
    // An empty `names` also leaves here, without a message.
    if (!any_installed) return names;
    std::string listed;
    for (const std::string& name : names) listed += (listed.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "%s: none of %s is in the current folder; using the defaults in %s\n", who, listed.c_str(),
                 data_folder.c_str());
    return installed;
}

std::vector<std::string> find_data_set(const std::vector<std::string>& names, const char* who) {
    return choose_data_set(names, installed_data_folder(), who);
}
